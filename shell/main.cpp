/*
 * Passes the process instance to runTarvesk, whose result becomes the exit code.
 */
#include <windows.h>

#include "shell/app.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return runTarvesk(instance); }
