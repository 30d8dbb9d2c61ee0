#include "ui/shell/login_screen.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "store/users.h"
#include "ui/shell/building_blocks.h"
#include "ui/shell/busy_pointer.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/event_guard.h"
#include "ui/shell/palette.h"

namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 560;

QString c(const char* colour) { return QLatin1String(colour); }

// The window is shown before the application's theme exists, so it carries a sheet of its own:
// the card and its labels by their `tone` property, the button, and the password character. The
// entries match no rule and keep the toolkit's default look.
QString login_style_sheet() {
  using namespace palette;
  QStringList rules;
  rules << QStringLiteral("#login_card { background: %1; }").arg(c(navy));
  for (const char* tone : {accent, white, dim_on_dark, muted_on_dark})
    rules << QStringLiteral("QLabel[tone=\"%1\"] { color: %2; background: %3; }")
                 .arg(c(name_of(tone)), c(tone), c(navy));
  rules << QStringLiteral(
               "QPushButton#login_btn { background: %1; color: %2; border: none; padding: 10px 0px; }")
               .arg(c(accent), c(dark_base))
        // Every typed character is shown as "*" (code 42), not the platform's bullet.
        << QStringLiteral("QLineEdit#pass_ent { lineedit-password-character: 42; }");
  return rules.join(QLatin1Char('\n'));
}

QLabel* card_label(const QString& text, TypeRole role, const char* colour, Qt::Alignment align) {
  auto* label = new QLabel(text);
  label->setFont(font_of(role));
  label->setAlignment(align);
  label->setProperty("tone", c(palette::name_of(colour)));
  return label;
}

}  // namespace

LoginScreen::LoginScreen(QMainWindow* root_window, SuccessHandler success)
    : QWidget(root_window),
      root(root_window),
      on_success(std::move(success)),
      delay([this](std::chrono::milliseconds wait, std::function<void()> answer) {
        QTimer::singleShot(wait, this, std::move(answer));
      }) {
  setObjectName(QStringLiteral("login_screen"));
  root->setWindowTitle(QStringLiteral("Orvinta — Login"));
  root->setStyleSheet(QStringLiteral("QMainWindow { background: %1; }").arg(c(palette::dark_base)));
  setStyleSheet(login_style_sheet());
  setAutoFillBackground(true);
  QPalette dark = this->palette();
  dark.setColor(QPalette::Window, QColor(c(palette::dark_base)));
  setPalette(dark);

  const QRect screen = root->screen() ? root->screen()->geometry() : QRect(0, 0, 1280, 800);
  root->setFixedSize(kWidth, kHeight);
  // Integer division of non-negative sizes rounds down, as the position asks.
  root->move(std::max(0, (screen.width() - kWidth)) / 2, std::max(0, (screen.height() - kHeight)) / 2);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(10, 10, 10, 10);
  auto* card = new QWidget;
  card->setObjectName(QStringLiteral("login_card"));
  card->setFixedSize(kWidth - 20, kHeight - 20);
  card->setAttribute(Qt::WA_StyledBackground, true);
  outer->addWidget(card, 0, Qt::AlignCenter);

  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(40, 40, 40, 40);
  column->setSpacing(0);

  column->addWidget(card_label(QStringLiteral("🎓"), TypeRole::login_icon, palette::accent, Qt::AlignCenter));
  column->addSpacing(5);
  column->addWidget(card_label(QStringLiteral("Orvinta"), TypeRole::title, palette::white, Qt::AlignCenter));
  column->addSpacing(2);
  column->addWidget(card_label(QStringLiteral("Sign in to your account"), TypeRole::caption,
                               palette::dim_on_dark, Qt::AlignCenter));
  column->addSpacing(25);

  column->addWidget(
      card_label(QStringLiteral("Username"), TypeRole::label, palette::muted_on_dark, Qt::AlignLeft));
  column->addSpacing(4);
  user_ent = new QLineEdit(QStringLiteral("admin"));
  user_ent->setObjectName(QStringLiteral("user_ent"));
  user_ent->setFont(font_of(TypeRole::entry));
  user_ent->setTextMargins(0, 6, 0, 6);
  column->addWidget(user_ent);
  column->addSpacing(18);

  column->addWidget(
      card_label(QStringLiteral("Password"), TypeRole::label, palette::muted_on_dark, Qt::AlignLeft));
  column->addSpacing(4);
  pass_ent = new QLineEdit;
  pass_ent->setObjectName(QStringLiteral("pass_ent"));
  pass_ent->setFont(font_of(TypeRole::entry));
  pass_ent->setTextMargins(0, 6, 0, 6);
  pass_ent->setEchoMode(QLineEdit::Password);
  column->addWidget(pass_ent);
  column->addSpacing(25);

  login_btn = new QPushButton(QStringLiteral("▶  LOGIN"));
  login_btn->setObjectName(QStringLiteral("login_btn"));
  login_btn->setFont(font_of(TypeRole::heading));
  login_btn->setCursor(Qt::PointingHandCursor);
  login_btn->setFlat(true);
  column->addWidget(login_btn);
  column->addStretch(1);

  connect(login_btn, &QPushButton::clicked, this, guarded(this, [this] { handle_login(); }));
  connect(pass_ent, &QLineEdit::returnPressed, this, guarded(this, [this] { handle_login(); }));
  // Return in the user name goes on to the password.
  connect(user_ent, &QLineEdit::returnPressed, this, [this] { pass_ent->setFocus(Qt::TabFocusReason); });
  root->setCentralWidget(this);
  // No entry has the keyboard focus at first: the window itself takes it, so Qt does not hand it to
  // the first entry when the window is shown.
  setFocusPolicy(Qt::ClickFocus);
  setFocus(Qt::OtherFocusReason);
}

void LoginScreen::handle_login() {
  // Return pressed again while an attempt waits is not a further attempt.
  if (waiting_) return;
  if (failures_in_row_ < kFreeFailures) {
    answer();
    return;
  }
  // 1 s after the fifth failure in a row, doubling with each further one, at most 30 s. The window
  // waits on a timer, so it keeps painting; the store's check itself answers at once.
  const int doublings = std::min(failures_in_row_ - kFreeFailures, 5);
  const auto wait = std::min(std::chrono::milliseconds(1000 << doublings), std::chrono::milliseconds(30000));
  waiting_ = true;
  delay(wait, [this] {
    waiting_ = false;
    run_guarded(this, [this] { answer(); });
  });
}

void LoginScreen::answer() {
  const QString username = trimmed(user_ent->text());
  // Same white space as trimmed(), without copying the password into further buffers.
  const QString password = pass_ent->text().trimmed();
  store::LoginResult result;
  {
    // Checking a password digest takes a noticeable moment by design.
    const BusyPointer busy;
    result = store::verify_login(username.toStdString(), password.toStdString());
  }
  if (!result.ok) {
    ++failures_in_row_;
    dialogs().error(this, QStringLiteral("Login Failed"), QStringLiteral("Invalid username or password"));
    return;
  }
  failures_in_row_ = 0;
  // The sign-in widgets go away; deletion waits until this slot has returned.
  QWidget* old = root->takeCentralWidget();
  if (old) {
    old->hide();
    old->deleteLater();
  }
  on_success(root, QString::fromStdString(result.role.value_or(std::string())), username);
}
