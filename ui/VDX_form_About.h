#pragma once
// The about window: the program's name and version and the maker's two
// links, the web page and the support mailbox (the addresses the main
// window's website and feedback commands open too).

#include <QDialog>
#include <QUrl>

namespace vdx {

inline constexpr const char* kProgramName = "Vardex Lite";
inline constexpr const char* kProgramVersion = "1.0.1";
inline constexpr const char* kMakerWebsite = "https://vardex.example.org/";
inline constexpr const char* kSupportMail = "support@vardex.example.org";

// The maker's web page.
QUrl MakerWebsiteUrl();
// A new mail to the support mailbox, its subject naming the version.
QUrl SupportMailUrl();

class Tform_About : public QDialog {
    Q_OBJECT
public:
    explicit Tform_About(QWidget* owner);
};

// Shows the about window modally over owner.
void ExecuteAbout(QWidget* owner);

} // namespace vdx
