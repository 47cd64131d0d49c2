// The toolkit's floor for the start and the memory benchmarks: a bare Qt
// Widgets window of the size ours opens at (640x480 with no settings), with
// a label and a picture read by QImageReader and scaled smoothly to fit, and
// nothing else: no settings, no search, no list, no lock.
// Usage: bench_bare_window PICTURE
#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

namespace {

class PictureView : public QWidget {
public:
    explicit PictureView(QImage picture) : picture_(std::move(picture)) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QSize to = picture_.size().scaled(size(), Qt::KeepAspectRatio);
        if (scaled_.size() != to) scaled_ = picture_.scaled(to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QPainter(this).drawImage(QPoint(0, 0), scaled_);
    }

private:
    QImage picture_, scaled_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PICTURE\n", argv[0]);
        return 2;
    }
    QApplication application(argc, argv);
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    const QImage picture = reader.read();
    if (picture.isNull()) {
        std::fprintf(stderr, "%s\n", qPrintable(reader.errorString()));
        return 1;
    }
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Preview: %1").arg(QString::fromLocal8Bit(argv[1]))));
    layout->addWidget(new PictureView(picture), 1);
    window.resize(640, 480);
    window.show();
    return application.exec();
}
