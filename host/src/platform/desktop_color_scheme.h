#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include <QDBusMessage>

namespace korvel::platform {

enum class ColorScheme { Light, Dark };

// The desktop's light or dark preference, kept current while the program runs. Unknown while the desktop
// has not said, says it has no preference, or offers no way to ask.
class DesktopColorScheme : public QObject {
    Q_OBJECT

  public:
    explicit DesktopColorScheme(QObject* parent = nullptr);

    std::optional<ColorScheme> current() const { return current_; }

  signals:
    void changed();

  private slots:
    // Takes the whole message: a slot with a variant parameter is not matched to the signal.
    void settingChanged(const QDBusMessage& signal);

  private:
    void ask();
    void set(std::optional<ColorScheme> scheme);

    std::optional<ColorScheme> current_;
    // Moves on with every change heard, so an older answer never overwrites a newer signal.
    unsigned long long generation_ = 0;
};

}  // namespace korvel::platform
