#!/usr/bin/env python3
"""End-to-end tests of the real Tarvesk.exe under Wine, each in a fresh run
directory. They look at the program only from outside: through the probe
(another Windows process), the files in the run directory and the exit code.
The tests live in the e2e_*.py modules beside this one, by subject.

usage: e2e_test.py TARVESK_EXE PROBE_EXE TARVESK_TABLE_EXE EXAMPLE_INI
                   SKINH_EL_DLL SKIN_SPY_DLL SKIN_NO_ATTACH_DLL SKINS_DIR PLANTED_DLL
Needs WINEPREFIX and DISPLAY (an X server, e.g. Xvfb) in the environment.
"""
import subprocess
import sys
import unittest

import e2e_support  # noqa: F401 (takes the paths from the command line first)
from e2e_access import Accessibility, DisplayScale  # noqa: F401
from e2e_faults import Faults, SafeStart  # noqa: F401
from e2e_files import Encodings, Notes, ReleasePackage  # noqa: F401
from e2e_window import EndToEnd, Mounts, SkinStep  # noqa: F401


if __name__ == "__main__":
    # One wineserver for the whole run: a server that is shutting down while
    # the next program starts can leave that program hanging.
    # Wine's background services start with their output going nowhere, or
    # they would keep the probe's captured output open.
    subprocess.run(["wineserver", "-p"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["wineboot"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    result = unittest.main(verbosity=2, exit=False).result
    # A run that skipped a test exits 77, which ctest shows as "Skipped"
    # rather than "Passed".
    sys.exit(1 if not result.wasSuccessful() else 77 if result.skipped else 0)

