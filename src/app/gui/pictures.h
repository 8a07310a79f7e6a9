#pragma once
// The program's pictures: compiled in under ":/pictures/", and the picture files that the window
// reads from the working directory, which fall back to the compiled-in copy when they are absent.

#include <QIcon>
#include <QString>

#include <string>

namespace bidmoor {

// The main window's pictures and its buttons' pictures (":/pictures/" + the name).
inline constexpr const char* kBackgroundPicture = "background.png";
inline constexpr const char* kStopRunningPicture = "stop-running.png";
inline constexpr const char* kStopIdlePicture = "stop-idle.png";
inline constexpr const char* kWatchPicture = "watch.png";
inline constexpr const char* kReportReadyPicture = "report-ready.png";
inline constexpr const char* kReportIdlePicture = "report-idle.png";
inline constexpr const char* kExportReportPicture = "export-report.png";
inline constexpr const char* kRelatedWordsPicture = "related-words.png";
inline constexpr const char* kSearchTermsPicture = "search-terms.png";
inline constexpr const char* kSplashPicture = "splash.png";

// The pictures of the tool dialogs' buttons.
inline constexpr const char* kStartPicture = "start.png";
inline constexpr const char* kStopPicture = "stop.png";
inline constexpr const char* kExportPicture = "export.png";

// ":/pictures/" + name: the program's own copy.
QString ResourcePicture(const QString& name);
// `name` in the working directory when that file exists, else the program's own copy; usable by
// QImage and QFile alike. For "usa.gif", "usaselected.gif", "uk.gif", "ukselected.gif" and
// "About.gif".
QString PictureFile(const QString& name);
QString PictureFile(const std::string& name);
QString PictureFile(const char* name);
// Icon 128, in 16, 32 and 48 pixels.
QIcon ProgramIcon();

} // namespace bidmoor
