#pragma once
// The program's pictures: compiled in under ":/pictures/", and the picture files that the window
// reads from the working directory, which fall back to the compiled-in copy when they are absent.

#include <QIcon>
#include <QString>

#include <string>

namespace bidmoor {

// Bitmap resources: the number names the file (":/pictures/bitmapNNN.png").
inline constexpr int kBackgroundBitmap = 153;
inline constexpr int kStopRunningBitmap = 155;
inline constexpr int kStopIdleBitmap = 156;
inline constexpr int kWatchBitmap = 157;
inline constexpr int kReportReadyBitmap = 158;
inline constexpr int kReportIdleBitmap = 159;
inline constexpr int kExportReportBitmap = 160;
inline constexpr int kRelatedWordsBitmap = 161;
inline constexpr int kSearchTermsBitmap = 164;
inline constexpr int kSplashBitmap = 165;

// The named bitmaps of the tool dialogs.
inline constexpr const char* kStartPicture = "start.png";
inline constexpr const char* kStopPicture = "stop.png";
inline constexpr const char* kExportPicture = "export.png";

// ":/pictures/" + name: the program's own copy.
QString ResourcePicture(const QString& name);
// ":/pictures/bitmapNNN.png".
QString BitmapResource(int id);
// `name` in the working directory when that file exists, else the program's own copy; usable by
// QImage and QFile alike. For "usa.gif", "usaselected.gif", "uk.gif", "ukselected.gif" and
// "About.gif".
QString PictureFile(const QString& name);
QString PictureFile(const std::string& name);
QString PictureFile(const char* name);
// Icon 128, in 16, 32 and 48 pixels.
QIcon ProgramIcon();

} // namespace bidmoor
