// Renders the program icon into a hicolor theme tree: OUT/SIZExSIZE/apps/NAME.png.
#include <QDir>
#include <QGuiApplication>

#include "resources/Glyphs.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    // Must be set before the application object, which picks its platform plugin when constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    const QIcon icon = resources::ProgramIcon();
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString folder = out + QStringLiteral("/%1x%1/apps").arg(size);
        QDir().mkpath(folder);
        // Saving also fails when the folder could not be made, so mkpath's result needs no check.
        if (!icon.pixmap(size, size).save(folder + "/" + name + ".png")) return 1;
    }
    return 0;
}
