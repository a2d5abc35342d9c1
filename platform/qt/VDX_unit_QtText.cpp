#include "platform/qt/VDX_unit_QtText.h"

namespace vdx {

namespace {

constexpr char16_t kReplacementChar = 0xFFFD;
constexpr char16_t kControlPictures = 0x2400; // U+2400 SYMBOL FOR NULL
constexpr char16_t kDeletePicture = 0x2421;

bool IsHigh(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLow(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// The explicit direction embeddings, overrides and isolates: a name holding
// one could show its path reversed and pass for another folder.
bool IsBidiControl(char16_t c) {
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString DisplayFileText(std::u16string_view text) {
    QString shown;
    shown.reserve(static_cast<qsizetype>(text.size()));
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (IsHigh(c) && i + 1 < text.size() && IsLow(text[i + 1])) {
            shown.append(QChar(c));
            shown.append(QChar(text[++i]));
        } else if (IsHigh(c) || IsLow(c)) {
            shown.append(QChar(kReplacementChar));
        } else if (c < 0x20) {
            shown.append(QChar(static_cast<char16_t>(kControlPictures + c)));
        } else if (c == 0x7F) {
            shown.append(QChar(kDeletePicture));
        } else if ((c >= 0x80 && c <= 0x9F) || IsBidiControl(c)) {
            shown.append(QChar(kReplacementChar));
        } else {
            shown.append(QChar(c));
        }
    }
    return shown;
}

} // namespace vdx
