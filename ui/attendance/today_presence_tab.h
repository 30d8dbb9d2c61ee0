#pragma once

#include <QWidget>

class ListView;
class QLineEdit;
class QPushButton;

// "✅ Today's Presence": the students marked present today, searchable by number and name.
class TodayPresenceTab : public QWidget {
  Q_OBJECT
 public:
  explicit TodayPresenceTab(QWidget* page);

  // Refills the list with today's present students whose number or name holds the search text.
  void load_today_presence();

 private:
  QLineEdit* today_search = nullptr;
  ListView* today_tree = nullptr;
  QPushButton* search_btn = nullptr;
  QPushButton* refresh_btn = nullptr;
};
