// Shared pieces of the desktop program's tests: a scratch settings folder
// with the shipped tables, small log files, and answering the modal dialogs
// that a command opens.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>

namespace vigilog::app::testing {

inline QString SourcePath(const QString& relative) {
  return QDir(QStringLiteral(VIGILOG_SOURCE_DIR)).filePath(relative);
}

inline QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return file.write(bytes) == bytes.size();
}

// A folder that stands for the one beside the executable: the three shipped
// tables, and options.ini only when a test writes one.
class ScratchConfig {
 public:
  ScratchConfig() {
    for (const char* name : {"SSoCu.su", "SCSu.su", "SCoPu.su"}) {
      QFile::copy(SourcePath(QStringLiteral("data/") + name),
                  dir_.filePath(name));
    }
  }
  QString path() const { return dir_.path(); }
  std::filesystem::path fs() const {
    return std::filesystem::path(dir_.path().toStdString());
  }
  QString File(const QString& name) const { return dir_.filePath(name); }
  QString OptionsIni() const { return File(QStringLiteral("options.ini")); }
  void WriteOptions(const QByteArray& text) const {
    WriteBytes(OptionsIni(), text);
  }
  // The bundled sample log, copied here under `name`.
  QString CopySample(const QString& name) const {
    const QString target = File(name);
    QFile::remove(target);
    QFile::copy(SourcePath(QStringLiteral("data/sample/server.log")), target);
    return target;
  }
  // The sample without its build line, so that the edition must be chosen.
  QString SampleWithoutBuild(const QString& name) const {
    QByteArray bytes =
        ReadBytes(SourcePath(QStringLiteral("data/sample/server.log")));
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeIf(
        [](const QByteArray& line) { return line.contains("' build "); });
    WriteBytes(File(name), lines.join('\n'));
    return File(name);
  }

 private:
  QTemporaryDir dir_;
};

// Runs `answer` on the next modal dialog that opens (polling the event loop,
// so it works for dialogs run with exec()). Returns the dialog's title.
class ModalAnswerer : public QObject {
 public:
  explicit ModalAnswerer(std::function<void(QWidget*)> answer)
      : answer_(std::move(answer)) {
    connect(&timer_, &QTimer::timeout, this, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || !modal->isVisible()) return;
      timer_.stop();
      title_ = modal->windowTitle();
      ++answered_;
      answer_(modal);
    });
    timer_.start(5);
  }
  int answered() const { return answered_; }
  QString title() const { return title_; }

 private:
  std::function<void(QWidget*)> answer_;
  QTimer timer_;
  int answered_ = 0;
  QString title_;
};

// Clicks the button of `dialog` whose text is `caption`.
inline void ClickButton(QWidget* dialog, const QString& caption) {
  for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
    if (button->text().remove('&') == caption) {
      button->click();
      return;
    }
  }
}

}  // namespace vigilog::app::testing
