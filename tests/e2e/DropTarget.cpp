// A window that takes drops and prints each dropped URL on a line of its own,
// as a file manager or a chat would receive them, and "entered" on standard
// error when a drag of URLs comes in, after a line "offers ACTIONS" with what
// the drag lets its target do ("copy", "copy move", ...). For the end-to-end suite.
#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <cstdio>
#include <utility>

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
        if (!e->mimeData()->hasUrls()) return;
        QByteArray offers = "offers";
        for (const auto& [action, name] : {std::pair{Qt::CopyAction, " copy"}, {Qt::MoveAction, " move"},
                                           {Qt::LinkAction, " link"}})
            if (e->possibleActions().testFlag(action)) offers += name;
        std::fprintf(stderr, "%s\n", offers.constData());
        e->acceptProposedAction();
        // The suite waits for this before it lets go: a drop let go of before
        // the target has said it takes it is no drop.
        std::fprintf(stderr, "entered\n");
        std::fflush(stderr);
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
