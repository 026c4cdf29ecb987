// The About box: title, version, copyright and comment from the program's version block.
#include "app/apptexts.h"
#include "app/tform1.h"
#include "utils/cp1251.h"
#include "utils/extfileutils.h"

namespace {

// Maps each byte through Cp1251ToUnicode to one UTF-16 unit, so the result has exactly as many
// characters as the input has bytes; an empty input gives an empty QString.
QString fromCp1251(const std::string& text) {
    QString out;
    out.reserve(static_cast<int>(text.size()));
    for (char c : text)
        out.append(QChar(static_cast<char16_t>(Cp1251ToUnicode(c))));
    return out;
}

} // namespace

void TForm1::Button4Click() {
    const std::string file = VersionFile.toStdString();
    const QString version = fromCp1251(GetVersionStr(file, "FileVersion", ""));
    const QString copyright = fromCp1251(GetVersionStr(file, "LegalCopyright", ""));
    const QString comment = fromCp1251(GetVersionStr(file, "Comments", ""));
    const QString text = zapp::texts::AppTitle + QLatin1Char('\n') +
                         zapp::texts::AboutVersionPrefix + version + QLatin1Char('\n') + copyright +
                         QStringLiteral("\n\n") + comment;
    Boxes().Information(this, zapp::texts::AboutCaption, text);
}
