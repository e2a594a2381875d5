// tsv_field: a cell as a field of tab-separated text that a spreadsheet reads
// back as one cell. A text that holds a tab, CR, LF or double quote goes in
// double quotes, with each inner quote doubled; any other comes back as it is.
// The same rule for UTF-16 (the grid's copy) and for UTF-8 or GBK bytes
// (tarvesk-table's print): the characters that it looks for are all below
// 0x40, so in GBK they are never the second byte of a character.
//   tsvField("6821")      -> "6821"
//   tsvField("80\t00")    -> "\"80\t00\""
//   tsvField(L"6\"8")     -> L"\"6\"\"8\""
#pragma once

#include <string>
#include <string_view>

namespace tsv_detail {

template <typename Char>
std::basic_string<Char> quoted(std::basic_string_view<Char> text) {
    constexpr Char kSpecial[] = {'\t', '\r', '\n', '"', '\0'};
    if (text.find_first_of(kSpecial) == text.npos) return std::basic_string<Char>(text);
    std::basic_string<Char> out(1, Char('"'));
    for (const Char ch : text) {
        out += ch;
        if (ch == Char('"')) out += ch;
    }
    return out += Char('"');
}

}  // namespace tsv_detail

inline std::string tsvField(std::string_view text) { return tsv_detail::quoted(text); }
inline std::wstring tsvField(std::wstring_view text) { return tsv_detail::quoted(text); }
