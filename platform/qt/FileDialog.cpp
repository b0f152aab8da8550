/*
 * Runs the toolkit's widget-based file dialog inside the static run call and exposes it to driving
 * code while it is open: each running dialog is a FileDialog local to run, listed in a shared
 * registry for the length of exec. An optional row, made of a summary label and a Setting button,
 * is appended to the dialog's grid. Every call into the row's handler goes through guardRow, which
 * keeps the first exception and rejects the dialog, so run can rethrow it after exec. The handler
 * gets initialize before exec, onSize on each resize of the row, onCommand for the button, and
 * onDestroy last.
 */
#include "platform/qt/FileDialog.h"

#include <algorithm>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

#include "platform/qt/DialogQt.h"
#include "platform/qt/DrawQt.h"

namespace Platform {
namespace {

// Holds the dialogs currently inside run, innermost last; run pushes its own before exec and
// removes it on every exit.
std::vector<FileDialog*>& openList() {
  static std::vector<FileDialog*> dialogs;
  return dialogs;
}

// The filter list as the toolkit's name filters: "description (patterns)", a description's own trailing
// "(...)" replaced by the patterns it stands for.
QStringList nameFilters(const wchar_t* filter) {
  // Reads description/pattern pairs until the empty string that ends the list, e.g. L"Pictures
  // (old)\0*.png;*.jpg\0\0" gives "Pictures (*.png *.jpg)", with the description's own parenthesis
  // dropped and semicolons turned into spaces. A null filter gives an empty list, and run then
  // sets no name filters.
  QStringList out;
  if (!filter) return out;
  static const QRegularExpression trailing(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
  for (const wchar_t* p = filter; *p;) {
    QString description = toQString(p, std::wcslen(p));
    p += std::wcslen(p) + 1;
    QString patterns = toQString(p, std::wcslen(p));
    p += std::wcslen(p) + 1;
    description.remove(trailing);
    patterns.replace(u';', u' ');
    out << QStringLiteral("%1 (%2)").arg(description, patterns);
  }
  return out;
}

// A text label that cuts its text with an ellipsis on the left when it is too long for its width.
class SummaryLabel : public QLabel {
 public:
  using QLabel::QLabel;
  // Keeps the whole text apart from the one shown, so itemText returns it uncut.
  void setFullText(const QString& text) {
    full_ = text;
    refresh();
  }
  const QString& fullText() const { return full_; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    refresh();
  }

 private:
  // Re-elided from the full text on every set and resize, so narrowing and then widening brings
  // back the text that was cut.
  void refresh() { setText(fontMetrics().elidedText(full_, Qt::ElideLeft, std::max(width(), 0))); }
  QString full_;
};

}  // namespace

// The QPointer members turn null once the row or dialog is destroyed, and the methods below test
// them before use; the two item pointers are set only when run builds the row.
struct FileDialogRow::Data {
  QPointer<QWidget> row;
  QPointer<QFileDialog> dialog;
  SummaryLabel* summary = nullptr;
  QPushButton* setting = nullptr;
};

FileDialogRow::FileDialogRow(std::unique_ptr<Data> data) : data_(std::move(data)) {}
FileDialogRow::~FileDialogRow() = default;

// Ids other than the summary and the button are ignored.
void FileDialogRow::setItemText(int id, const std::wstring& text) {
  if (id == kSummaryText && data_->summary) data_->summary->setFullText(toQString(text));
  if (id == kSettingButton && data_->setting) data_->setting->setText(toQString(text));
}

// Returns the summary's full text, not the elided one on screen; unknown ids give an empty string.
std::wstring FileDialogRow::itemText(int id) const {
  if (id == kSummaryText && data_->summary) return toWString(data_->summary->fullText());
  if (id == kSettingButton && data_->setting) return toWString(data_->setting->text());
  return {};
}

void FileDialogRow::enableItem(int id, bool enabled) {
  if (id == kSummaryText && data_->summary) data_->summary->setEnabled(enabled);
  if (id == kSettingButton && data_->setting) data_->setting->setEnabled(enabled);
}

namespace {

// Looks up the accept button in the dialog's button box by accept mode (Save when saving, Open
// otherwise); null when the dialog or the box is missing.
QPushButton* acceptButton(QFileDialog* dialog) {
  if (!dialog) return nullptr;
  auto* box = dialog->findChild<QDialogButtonBox*>();
  return box ? box->button(dialog->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                           : QDialogButtonBox::Open)
             : nullptr;
}

}  // namespace

void FileDialogRow::alignWithOkButton(int gap, int extraHeight) {
  QWidget* row = data_->row.data();
  QPushButton* ok = acceptButton(data_->dialog.data());
  if (!row || !ok || !data_->setting || !data_->summary) return;
  // Both origins are mapped into the same window, so their difference is the accept button's left
  // edge in row coordinates.
  const int okLeft = ok->mapTo(row->window(), QPoint(0, 0)).x() - row->mapTo(row->window(), QPoint(0, 0)).x();
  // This right margin puts the button's right edge on the accept button's, e.g. row width 500,
  // okLeft 380 and width 90 give 30; at the same size, the Setting button's left edge then falls
  // at 380 too. The margin is clamped at 0 when the accept button reaches past the row.
  const int right = std::max(row->width() - okLeft - ok->width(), 0);
  auto* layout = static_cast<QHBoxLayout*>(row->layout());
  layout->setSpacing(std::max(gap, 0));
  layout->setContentsMargins(0, 0, right, 0);
  data_->setting->setFixedSize(ok->width(), ok->height());
  data_->summary->setFixedHeight(ok->height());
  row->setFixedHeight(ok->height() + extraHeight);
  // Applies the margins and sizes at once rather than at the next layout pass, so itemRect reads
  // the new geometry.
  layout->activate();
}

bool FileDialogRow::itemRect(int id, int& x, int& y, int& width, int& height) const {
  QWidget* row = data_->row.data();
  QWidget* item = id == kSummaryText ? static_cast<QWidget*>(data_->summary)
                  : id == kSettingButton ? static_cast<QWidget*>(data_->setting)
                  : id == kOkButton ? static_cast<QWidget*>(acceptButton(data_->dialog.data()))
                                    : nullptr;
  if (!row || !item) return false;
  // Measured through the common window, so the accept button, which lies outside the row, gets a
  // position relative to the row's origin.
  const QPoint origin = item->mapTo(row->window(), QPoint(0, 0)) - row->mapTo(row->window(), QPoint(0, 0));
  x = origin.x();
  y = origin.y();
  width = item->width();
  height = item->height();
  return true;
}

WindowHandle* FileDialogRow::handle() const { return handleOfWidget(data_->row.data()); }
WindowHandle* FileDialogRow::fileDialog() const { return handleOfWidget(data_->dialog.data()); }

WindowHandle* FileDialogRow::okButton() const { return handleOfWidget(acceptButton(data_->dialog.data())); }

struct FileDialog::Data {
  QPointer<QFileDialog> dialog;
};

FileDialog::FileDialog() : data_(std::make_unique<Data>()) {}
FileDialog::~FileDialog() = default;

const std::vector<FileDialog*>& FileDialog::openDialogs() { return openList(); }

FileDialog::Result FileDialog::run(const Options& options, std::wstring& path, WindowHandle* owner) {
  // A start the dialog cannot take: a name with a NUL, or a folder that is not there.
  if (!path.empty()) {
    // The dialog's name field cannot hold a NUL. The start folder is the path itself when it is a
    // folder, otherwise its parent, and it must exist.
    if (path.find(L'\0') != std::wstring::npos) return Result::InvalidName;
    const QFileInfo start(toQString(path));
    const QString folder = start.isDir() ? start.absoluteFilePath() : start.absolutePath();
    if (!QDir(folder).exists()) return Result::InvalidName;
  }
  // Without a widget application no dialog can be shown, so the call ends as Cancelled.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return Result::Cancelled;

  // self lives on this stack for the whole call, and its data_ points at the dialog while exec
  // runs.
  FileDialog self;
  QFileDialog dialog(widgetOf(owner));
  self.data_->dialog = &dialog;
  // Only the widget-based dialog has the child button box, labels and grid layout that
  // acceptButton, texts and the row code look into.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.overwritePrompt);
  dialog.setAcceptMode(options.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  // Modal to the owner's window when there is one, otherwise to the whole application.
  dialog.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
  if (!options.title.empty()) dialog.setWindowTitle(toQString(options.title));
  const QStringList filters = nameFilters(options.filter);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // filterIndex is 1-based, and 0 or an out-of-range value gives the first filter; e.g. 2 with 3
    // filters selects filters[1].
    const int index = options.filterIndex > 0 && options.filterIndex <= filters.size() ? options.filterIndex - 1 : 0;
    dialog.selectNameFilter(filters[index]);
  }
  if (!options.defaultExtension.empty()) dialog.setDefaultSuffix(toQString(options.defaultExtension));
  if (!path.empty()) {
    const QFileInfo start(toQString(path));
    // A folder start opens in that folder with no name; a file start opens the file's folder with
    // its name filled in.
    if (start.isDir()) {
      dialog.setDirectory(start.absoluteFilePath());
    } else {
      dialog.setDirectory(start.absolutePath());
      dialog.selectFile(start.fileName());
    }
  }

  // The added row below the dialog's own controls.
  class RowFilter : public QObject {
   public:
    explicit RowFilter(FileDialog& owner) : owner_(owner) {}
    // Passes each resize of the row to the handler and returns false so the event still reaches
    // the row.
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Resize) owner_.guardRow([&](FileDialogRow::Handler& h) { h.onSize(); });
      return false;
    }

   private:
    FileDialog& owner_;
  };
  std::unique_ptr<RowFilter> rowFilter;
  if (options.row) {
    auto data = std::make_unique<FileDialogRow::Data>();
    data->dialog = &dialog;
    auto* row = new QWidget(&dialog);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    data->summary = new SummaryLabel(row);
    data->summary->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Ignored width with a minimum of 1 lets the summary shrink to any width, so a long text is
    // elided instead of widening the dialog.
    data->summary->setMinimumWidth(1);
    data->summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    data->setting = new QPushButton(QStringLiteral("Setting"), row);
    // Not auto-default, so the button does not take over the dialog's Enter key when it has the
    // focus.
    data->setting->setAutoDefault(false);
    layout->addWidget(data->summary, 1);
    layout->addWidget(data->setting, 0);
    data->row = row;
    // Appended as a new last row spanning all grid columns; if the dialog's layout is not a grid,
    // the row is not placed in it.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) grid->addWidget(row, grid->rowCount(), 0, 1, -1);
    self.row_ = std::make_unique<FileDialogRow>(std::move(data));
    self.rowHandler_ = options.row;
    // The connection uses row as its context, so it ends with the row; self is captured by
    // reference and outlives the dialog.
    QObject::connect(self.row_->data().setting, &QPushButton::clicked, row, [&self] {
      self.guardRow([](FileDialogRow::Handler& h) { h.onCommand(FileDialogRow::kSettingButton); });
    });
    rowFilter = std::make_unique<RowFilter>(self);
    row->installEventFilter(rowFilter.get());
    // initialize runs before exec; if it throws, error_ is set and exec is skipped below.
    self.guardRow([&](FileDialogRow::Handler& h) { h.initialize(*self.row_); });
  }

  // Listed only around exec, so openDialogs shows this dialog while it is up; Leave erases it on
  // every way out, including the rethrow.
  openList().push_back(&self);
  struct Leave {
    ~Leave() { std::erase(openList(), self); }
    FileDialog* self;
  } leave{&self};
  const bool chosen = !self.error_ && dialog.exec() == QDialog::Accepted;
  if (self.row_) {
    // The filter is removed before onDestroy, so onDestroy is the handler's last call even if the
    // row is resized while the dialog is torn down.
    self.row_->data().row->removeEventFilter(rowFilter.get());
    self.guardRow([&](FileDialogRow::Handler& h) { h.onDestroy(); });
  }
  // The handler's first exception takes precedence over any result and leaves run after onDestroy
  // has been called.
  if (self.error_) std::rethrow_exception(self.error_);
  // An accept with no selected file counts as Cancelled; otherwise the first selected file is
  // returned with native separators.
  if (!chosen || dialog.selectedFiles().isEmpty()) return Result::Cancelled;
  path = toWString(QDir::toNativeSeparators(dialog.selectedFiles().first()));
  return Result::Chosen;
}

void FileDialog::selectFile(const std::wstring& path) {
  if (!data_->dialog) return;
  // A shown dialog whose name field has the focus keeps the name in it; choosing a file replaces that name.
  QWidget* focused = data_->dialog->focusWidget();
  if (focused) focused->clearFocus();
  data_->dialog->selectFile(toQString(path));
  if (focused) focused->setFocus(Qt::OtherFocusReason);
}

std::wstring FileDialog::directory() const {
  // Empty once the dialog is gone, as it is after run returns.
  return data_->dialog ? toWString(data_->dialog->directory().absolutePath()) : std::wstring();
}

std::wstring FileDialog::selectedFilter() const {
  return data_->dialog ? toWString(data_->dialog->selectedNameFilter()) : std::wstring();
}

std::vector<std::wstring> FileDialog::texts() const {
  std::vector<std::wstring> out;
  QFileDialog* dialog = data_->dialog.data();
  if (!dialog) return out;
  // Keeps only widgets the dialog would show that have text. Escaped "&&" is parked as \x01 while
  // single "&" marks are removed, then restored as "&", e.g. "Save &as && copy" becomes "Save as &
  // copy".
  auto add = [&](QWidget* widget, QString text) {
    if (!widget->isVisibleTo(dialog) || text.isEmpty()) return;
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
    out.push_back(toWString(text));
  };
  for (QLabel* label : dialog->findChildren<QLabel*>()) add(label, label->text());
  for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) add(button, button->text());
  return out;
}

void FileDialog::accept() {
  // As the user's click on the dialog's own button, with its checks (overwrite question, missing folder).
  if (!data_->dialog) return;
  // Invoked by name with a direct connection, so the dialog's own accept runs before this call
  // returns.
  QMetaObject::invokeMethod(data_->dialog.data(), "accept", Qt::DirectConnection);
}

void FileDialog::reject() {
  // Ends exec as Rejected; guardRow uses this to close the dialog when a handler throws.
  if (data_->dialog) data_->dialog->reject();
}

WindowHandle* FileDialog::handle() const { return handleOfWidget(data_->dialog.data()); }

}  // namespace Platform
