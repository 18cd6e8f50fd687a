#pragma once

// The office side is Japanese whatever the machine's locale says (many
// installed machines run C.UTF-8): dates, month and weekday names, the
// calendar, and Qt's own dialogs and buttons, translated by the qtbase_ja
// catalogue of Debian's qt6-translations-l10n.
class QCoreApplication;

namespace stampora::records_ui {

// Makes Japan's locale the default for widgets made from now on and
// installs Qt's Japanese texts on `app`. Answers false, after a warning
// that names the catalogue looked for, when the texts are missing: the
// window still works, its Qt dialogs in English.
bool speakJapanese(QCoreApplication& app);

} // namespace stampora::records_ui
