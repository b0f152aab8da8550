// A small window that offers files by drag and drop, as a file manager does: the end-to-end tests press on it
// with the X input tools, move the pointer over the editor and release there.
//
//   kv_drag_source X Y FILE...
//
// The window (120 x 60, at X, Y of the screen) starts one drag of the files' URLs at the first press and prints
// "dropped" when the pointer was released over a target that accepted the files, "refused" otherwise. It prints
// "ready" once it is shown and mapped, so the caller knows when to press. The target fetches the data only after
// the drop, so the program stays until it is ended (or for a minute).
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class DragSource : public QWidget {
 public:
  explicit DragSource(QList<QUrl> urls) : urls_(std::move(urls)) {
    setWindowTitle("kv_drag_source");
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(255, 0, 255));
    setPalette(colours);
  }

 protected:
  void mousePressEvent(QMouseEvent*) override {
    if (started_) return;
    started_ = true;
    auto* data = new QMimeData;
    data->setUrls(urls_);
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
    std::printf("%s\n", action == Qt::IgnoreAction ? "refused" : "dropped");
    std::fflush(stdout);
  }

  void showEvent(QShowEvent*) override {
    // Reported once the window system has the window, so that a press right after lands on it.
    QTimer::singleShot(100, [] {
      std::printf("ready\n");
      std::fflush(stdout);
    });
  }

 private:
  QList<QUrl> urls_;
  bool started_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 4) {
    std::fprintf(stderr, "usage: kv_drag_source X Y FILE...\n");
    return 2;
  }
  QList<QUrl> urls;
  for (int i = 3; i < argc; ++i) urls.push_back(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i])));
  DragSource window(urls);
  window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  window.setGeometry(std::atoi(argv[1]), std::atoi(argv[2]), 120, 60);
  window.show();
  QTimer::singleShot(60000, &app, &QApplication::quit);
  return app.exec();
}
