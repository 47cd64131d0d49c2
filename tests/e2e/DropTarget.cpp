// A window that takes drops and prints each dropped URL on a line of its own,
// as a file manager or a chat would receive them. For the end-to-end suite.
#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

class Target : public QWidget {
public:
    Target() {
        setAcceptDrops(true);
        setWindowTitle(QStringLiteral("Drop target"));
        resize(300, 200);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* e) override {
        if (e->mimeData()->hasUrls()) e->acceptProposedAction();
    }
    void dropEvent(QDropEvent* e) override {
        for (const QUrl& url : e->mimeData()->urls()) std::printf("%s\n", url.toEncoded().constData());
        std::fflush(stdout);
        e->acceptProposedAction();
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Target target;
    target.move(900, 300);
    target.show();
    return app.exec();
}
