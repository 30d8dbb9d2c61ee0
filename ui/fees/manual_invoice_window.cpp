#include "ui/fees/manual_invoice_window.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <exception>
#include <optional>
#include <string>

#include "common/amounts.h"
#include "common/dates.h"
#include "store/fees.h"
#include "store/students.h"
#include "ui/shell/building_blocks.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/event_guard.h"
#include "ui/shell/palette.h"

namespace {

// The widest choice text in pixels: what the drop-down shows at the window's own width.
constexpr int kLongestChoice = 360;

// Holds the window within the free area of its screen (the screen less panels), however large
// its content asks to be.
void cap_to_available_area(QWidget* window) {
  const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QSize room = screen->availableGeometry().size();
  window->setMaximumSize(room);
  window->resize(window->size().boundedTo(room));
}

}  // namespace

ManualInvoiceWindow::ManualInvoiceWindow(QWidget* owner, const std::vector<ManualInvoiceChoice>& choices)
    : QWidget(owner, Qt::Window) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Create Manual Invoice"));
  resize(500, 550);
  paint_background(this, QStringLiteral("manual_invoice_window"), QLatin1String(palette::screen_background));

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(20, 20, 20, 20);
  outer->setSpacing(0);
  QFrame* box = make_card(QStringLiteral("manual_invoice_box"));
  outer->addWidget(box, 1);

  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(30, 30, 30, 30);
  column->setSpacing(0);

  auto* heading = make_label(QStringLiteral("Manual Invoice Creation"), font_of(TypeRole::band_title),
                             QLatin1String(palette::dark_text), QLatin1String(palette::white));
  heading->setObjectName(QStringLiteral("manual_invoice_heading"));
  heading->setAlignment(Qt::AlignCenter);
  column->addWidget(heading);
  column->addSpacing(20);

  auto add_field = [column](const QString& label, QWidget* input, int below) {
    column->addWidget(field_label(label));
    column->addSpacing(5);
    column->addWidget(input);
    column->addSpacing(below);
  };

  student_combo = new QComboBox;
  student_combo->setObjectName(QStringLiteral("student_combo"));
  student_combo->setEditable(false);
  // A long name (one pasted by mistake runs to thousands of characters) is cut with an ellipsis, in
  // full in its tooltip: the drop-down and the window keep their width whatever the names.
  student_combo->ensurePolished();
  const QFontMetrics metrics(student_combo->font());
  for (const ManualInvoiceChoice& choice : choices) {
    const QString text = choice.reg_no + QStringLiteral(" - ") + choice.student_name;
    student_combo->addItem(metrics.elidedText(text, Qt::ElideRight, kLongestChoice), choice.reg_no);
    if (metrics.horizontalAdvance(text) > kLongestChoice)
      student_combo->setItemData(student_combo->count() - 1, text, Qt::ToolTipRole);
  }
  student_combo->setCurrentIndex(-1);
  add_field(QStringLiteral("Select Student:"), student_combo, 15);

  particulars_entry = new QLineEdit;
  particulars_entry->setObjectName(QStringLiteral("particulars_entry"));
  add_field(QStringLiteral("Particulars:"), particulars_entry, 15);

  amount_entry = new QLineEdit;
  amount_entry->setObjectName(QStringLiteral("amount_entry"));
  add_field(QStringLiteral("Amount (Rs):"), amount_entry, 15);

  date_entry = new QLineEdit(QString::fromStdString(common::date_text(common::today_local())));
  date_entry->setObjectName(QStringLiteral("date_entry"));
  add_field(QStringLiteral("Date (YYYY-MM-DD):"), date_entry, 25);

  // No side padding (the Invoices rules): the button spans the box whatever its text.
  QPushButton* save_btn = padded_button(QStringLiteral("💾 SAVE INVOICE"), font_of(TypeRole::button),
                                        QLatin1String(palette::success), 10);
  save_btn->setObjectName(QStringLiteral("save_btn"));
  column->addWidget(save_btn);
  column->addStretch(1);

  cap_to_available_area(this);

  connect(save_btn, &QPushButton::clicked, this, guarded(this, [this] { save_manual(); }));
}

void ManualInvoiceWindow::save_manual() {
  const int chosen = student_combo->currentIndex();
  const std::string particulars = trimmed_utf8(particulars_entry->text());
  const std::string amount_text = trimmed_utf8(amount_entry->text());
  const std::string date = trimmed_utf8(date_entry->text());
  if (chosen < 0 || particulars.empty() || amount_text.empty()) {
    dialogs().warning(this, QStringLiteral("Warning"), QStringLiteral("All fields are required."));
    return;
  }

  // The number the choice was built from: cutting the shown text at " - " would pick the wrong
  // student when a registration number itself holds " - ".
  const QString reg_no = student_combo->itemData(chosen).toString();

  const std::optional<double> amount = common::parse_amount(amount_text);
  if (!amount) {
    dialogs().error(this, QStringLiteral("Error"),
                    QStringLiteral("Amount must be a number, such as 1500 or 12.50."));
    return;
  }

  // The choices are read once, when the window opens. An entry for a student removed since then
  // would be stored where no list can show it.
  const std::string reg = reg_no.toStdString();
  try {
    if (!store::get_student(reg)) {
      dialogs().error(
          this, QStringLiteral("Error"),
          QStringLiteral("Student %1 no longer exists. Please choose another student.").arg(reg_no));
      return;
    }
    store::add_fee(reg, *amount, particulars, date, "Paid");
  } catch (const std::exception& failure) {
    dialogs().error(
        this, QStringLiteral("Error"),
        QStringLiteral("The invoice could not be saved: %1\nNothing was stored; please try again.")
            .arg(QString::fromUtf8(failure.what())));
    return;
  }

  dialogs().info(this, QStringLiteral("Success"), QStringLiteral("Manual invoice added successfully."));
  close();
  emit invoice_added();
}
