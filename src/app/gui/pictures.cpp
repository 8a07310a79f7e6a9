/*
 * Turns picture names into paths and builds the program's icon. ResourcePicture registers the
 * compiled-in resources before it returns a path, so callers need no set-up step.
 */
#include "app/gui/pictures.h"

#include <QDir>
#include <QFileInfo>

#include <mutex>

// The resources live in a static library: naming their initialiser here keeps them linked in.
static void InitPictureResources() {
    // Q_INIT_RESOURCE cannot be used inside a namespace, so this function stays outside bidmoor.
    Q_INIT_RESOURCE(pictures);
}

namespace bidmoor {

namespace {

void EnsureResources() {
    static std::once_flag once;
    // Threads that arrive during the first call wait here until the resources are registered.
    std::call_once(once, InitPictureResources);
}

} // namespace

QString ResourcePicture(const QString& name) {
    EnsureResources();
    return QStringLiteral(":/pictures/") + name;
}

QString PictureFile(const QString& name) {
    const QFileInfo local(QDir::current(), name);
    if (!name.isEmpty() && local.isFile()) {
        return local.filePath();
    }
    return ResourcePicture(name);
}

QString PictureFile(const std::string& name) {
    return PictureFile(QString::fromLocal8Bit(name.data(), static_cast<qsizetype>(name.size())));
}

QString PictureFile(const char* name) {
    return PictureFile(QString::fromLocal8Bit(name));
}

QIcon ProgramIcon() {
    QIcon icon;
    // Adds icon128-16.png, icon128-32.png and icon128-48.png, each under its own size.
    for (int size : {16, 32, 48}) {
        icon.addFile(ResourcePicture(QStringLiteral("icon128-%1.png").arg(size)),
                     QSize(size, size));
    }
    return icon;
}

} // namespace bidmoor
