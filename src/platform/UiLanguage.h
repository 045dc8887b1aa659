#pragma once
// The program speaks Chinese in Qt's own widgets too: the calendar pop-up, the file dialog and
// the standard buttons.

namespace uilang {

// Before the application object: the Chinese locale for what Qt takes from the system (the file
// dialog's dates).
void chineseSystemLocale();

// With the application object: Chinese as the default locale (month and day names, dates) and
// Qt's own Chinese translations as the distribution ships them, with the few file-type names
// they lack. Idempotent.
void useChinese();

} // namespace uilang
