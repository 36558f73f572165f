/*
 * Builds a dialog of a heading, a read-only unwrapped text of the given lines, an optional check
 * box and a row of buttons. With no action there is only "Zamknij", which rejects; with an action,
 * its button accepts and is the default, and the close button reads "Anuluj". When a confirmation
 * text is also given, the action button starts disabled and not default, and the check box's
 * toggled signal switches both.
 */
#include "ui/lines_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/fonts.h"

namespace orvu {

LinesDialog::LinesDialog(QWidget* parent, const QString& title, const QString& heading,
                         const QStringList& lines, const QString& action,
                         const QString& confirmation)
    : QDialog(parent) {
  setObjectName(QStringLiteral("LinesDlg"));
  setWindowTitle(title);
  setFont(ArialFont());
  heading_ = new QLabel(heading, this);
  heading_->setObjectName(QStringLiteral("LinesHeading"));
  heading_->setWordWrap(true);
  lines_ = new QPlainTextEdit(this);
  lines_->setObjectName(QStringLiteral("LinesText"));
  lines_->setReadOnly(true);
  lines_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Lines are joined with new lines; with none, the text is hidden and only the heading shows.
  lines_->setPlainText(lines.join(QLatin1Char('\n')));
  lines_->setVisible(!lines.isEmpty());

  // Made before the buttons, so Tab reaches the box before the button it unlocks.
  if (!action.isEmpty() && !confirmation.isEmpty()) {
    confirmBox_ = new QCheckBox(confirmation, this);
    confirmBox_->setObjectName(QStringLiteral("LinesConfirmBox"));
  }

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  if (!action.isEmpty()) {
    actionBtn_ = new QPushButton(action, this);
    actionBtn_->setObjectName(QStringLiteral("LinesActionBtn"));
    actionBtn_->setDefault(true);
    connect(actionBtn_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(actionBtn_);
  }
  closeBtn_ = new QPushButton(action.isEmpty() ? QStringLiteral("Zamknij") : QStringLiteral("Anuluj"), this);
  closeBtn_->setObjectName(QStringLiteral("LinesCloseBtn"));
  connect(closeBtn_, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(closeBtn_);

  // actionBtn_ exists here, since the check box is made only when action is non-empty.
  if (confirmBox_) {
    // Not the default while unticked either: Enter pressed out of habit must not accept.
    const auto offer = [this](bool ticked) {
      actionBtn_->setEnabled(ticked);
      actionBtn_->setDefault(ticked);
    };
    offer(false);
    connect(confirmBox_, &QCheckBox::toggled, this, offer);
  }

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading_);
  layout->addWidget(lines_, 1);
  if (confirmBox_) layout->addWidget(confirmBox_);
  layout->addLayout(buttons);
  // Without lines the window is smaller, as only the heading and buttons fill it.
  resize(lines.isEmpty() ? 420 : 640, lines.isEmpty() ? 120 : 360);
}

}  // namespace orvu
