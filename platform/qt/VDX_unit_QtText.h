#pragma once
// Conversions between the program's UTF-16 text and QString. Both are
// UTF-16, so each is a copy of the code units: a file name that the lossless
// codec mapped into private code units survives the round trip unchanged.

#include <QString>
#include <string>
#include <string_view>

namespace vdx {

inline QString ToQString(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

inline std::u16string ToU16(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<std::size_t>(text.size()));
}

// A name as a cell or label shows it: the bytes of a file name that are not
// valid UTF-8 are kept by the codec as lone surrogates, which a font cannot
// draw and an accessibility client cannot say; each shows as U+FFFD. Never
// hand the result back to the file system: commands use the stored text.
inline QString DisplayName(std::u16string_view text) {
    QString result = ToQString(text);
    const qsizetype n = result.size();
    QChar* chars = result.data();
    for (qsizetype i = 0; i < n; ++i) {
        if (chars[i].isHighSurrogate() && i + 1 < n && chars[i + 1].isLowSurrogate()) {
            ++i; // a proper pair: a character outside the basic plane
            continue;
        }
        if (chars[i].isSurrogate())
            chars[i] = QChar::ReplacementCharacter;
    }
    return result;
}

// The program's texts use "\r\n" as line breaks (they are also written to
// logs); a Qt widget wants "\n".
inline QString DisplayText(std::u16string_view text) {
    QString result = ToQString(text);
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return result;
}

} // namespace vdx
