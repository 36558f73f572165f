// A window that lists lines (a restore's changes or reasons, a comparison's differences) under
// a heading, with "Zamknij" and, where something can be done, one more button; an action that
// is hard to take back can wait for a tick in a check box above the buttons.
#pragma once
#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace orvu {

class LinesDialog : public QDialog {
  Q_OBJECT
 public:
  // action: the text of the button that accepts ("Zapisz"); empty for none. confirmation: the
  // text of the check box that must be ticked before the action is offered; empty for none.
  LinesDialog(QWidget* parent, const QString& title, const QString& heading,
              const QStringList& lines, const QString& action = QString(),
              const QString& confirmation = QString());

 private:
  QLabel* heading_;
  QPlainTextEdit* lines_;
  QCheckBox* confirmBox_ = nullptr;
  QPushButton* actionBtn_ = nullptr;
  QPushButton* closeBtn_;
};

}  // namespace orvu
