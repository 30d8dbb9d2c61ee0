#include "ui/shell/theme.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include "ui/shell/theme_polish.h"

QString theme_style_sheet() {
  return QStringLiteral(
      "QLineEdit { background: white; padding: 5px; border: 1px solid #d2d6de; }"
      "QLineEdit:focus { border: 1px solid #3498db; }"
      "QLineEdit:disabled { background: #ecf0f1; color: #7f8c8d; }"
      "QComboBox QLineEdit { padding: 0px; border: none; }"
      "QPushButton[themed=\"true\"] { font: bold 11pt \"Helvetica\"; background: #3498db; color: white;"
      " padding: 8px; border: none; }"
      "QPushButton[themed=\"true\"]:hover { background: #2980b9; }"
      "QPushButton[themed=\"true\"]:disabled { background: #95a5a6; }"
      "QTreeView { background: white; border: none; selection-background-color: #3498db;"
      " selection-color: white; }"
      "QHeaderView::section { font: bold 12pt \"Helvetica\"; background: #f8f9fa; color: #2c3e50; padding: "
      "10px; border: none;"
      " border-right: 1px solid #d2d6de; border-bottom: 1px solid #d2d6de; }"
      "QTabWidget::pane { background: #f4f6f9; border: none; }"
      "QTabBar::tab { font: bold 10pt \"Helvetica\"; background: #ecf0f1; color: #2c3e50; padding: 10px "
      "20px; border: none; }"
      "QTabBar::tab:selected { background: white; color: #3498db; }"
      "QWidget[screen_frame=\"true\"] { background: #f4f6f9; }"
      // Navigation items, one rule per look and part (NavItem::set_look).
      "NavItem[look=\"normal\"], QFrame#nav_inner[look=\"normal\"], QFrame#nav_indicator[look=\"normal\"]"
      " { background: #0f1923; }"
      "NavItem[look=\"hovered\"], QFrame#nav_inner[look=\"hovered\"] { background: #1e2d3d; }"
      "NavItem[look=\"marked\"], QFrame#nav_inner[look=\"marked\"] { background: #1a3a4a; }"
      "QFrame#nav_indicator[look=\"marked\"] { background: #00d4aa; }"
      "QLabel#nav_icon[look=\"normal\"], QLabel#nav_text[look=\"normal\"] { color: #8da4b5; background: "
      "#0f1923; }"
      "QLabel#nav_icon[look=\"hovered\"], QLabel#nav_text[look=\"hovered\"] { color: #8da4b5; background: "
      "#1e2d3d; }"
      "QLabel#nav_icon[look=\"marked\"] { color: #00d4aa; background: #1a3a4a; }"
      "QLabel#nav_text[look=\"marked\"] { color: white; background: #1a3a4a; }");
}

void apply_theme() {
  // Fusion is the flat built-in style; where a platform lacks it the default stays.
  if (QStyle* flat = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(flat);
  // Fonts of entries and lists come from a polish filter, so one given its own font keeps it.
  ThemePolish::install();
  qApp->setStyleSheet(theme_style_sheet());
}
