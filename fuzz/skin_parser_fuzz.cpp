// parseSkin on arbitrary bytes: no read outside them (ASan), no undefined
// behaviour (UBSan), and a result that keeps its promises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_check.h"
#include "skinlib/skin_format.h"

using fuzzcheck::check;

namespace {

template <typename Char, size_t N>
size_t terminatedLength(const Char (&text)[N]) {
    for (size_t i = 0; i < N; ++i) {
        if (text[i] == 0) return i;
    }
    abort();  // unterminated
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const SkinParseResult r = parseSkin(data, static_cast<long>(size));
    check(size != 0 || r.status == SkinStatus::emptyInput || r.status == SkinStatus::nullInput);
    if (r.status != SkinStatus::ok) {
        check(r.errorOffset <= size);
        return 0;
    }
    check(size >= kSkinHeaderBytes);
    const size_t name = terminatedLength(r.skin.name);
    check(name >= 1 && name <= kMaxSkinNameBytes);
    const size_t face = terminatedLength(r.skin.fontFace);
    check(r.skin.hasFont() ? face >= 1 && r.skin.fontPoints >= kMinFontPoints && r.skin.fontPoints <= kMaxFontPoints
                           : face == 0);
    // The copy is the caller's: parsing the same bytes again gives the same skin.
    const SkinParseResult again = parseSkin(data, static_cast<long>(size));
    check(again.status == SkinStatus::ok);
    for (size_t i = 0; i < kSkinColourCount; ++i) check(again.skin.colours[i] == r.skin.colours[i]);
    return 0;
}
