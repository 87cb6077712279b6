#pragma once

// The parts of the two key dialogs as a user finds them: by object name, the chips in the order
// they are laid out.

#include "features/host/presentation/action_editor/key_capture/key_capture_area.h"
#include "features/host/presentation/action_editor/key_capture/key_capture_dialog.h"
#include "features/host/presentation/action_editor/key_capture/sequential_key_capture_dialog.h"

#include <QByteArray>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace bruneld::test {

template <typename T>
T *keyDialogPart(const QDialog &dialog, const QByteArray &name)
{
    T *found = dialog.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << "no " << name.constData();
    return found;
}

// The two dialogs name their common parts alike, each after its own prefix.
template <typename Dialog>
inline constexpr const char *keyDialogPrefix = nullptr;
template <>
inline constexpr const char *keyDialogPrefix<KeyCaptureDialog> = "keyCapture";
template <>
inline constexpr const char *keyDialogPrefix<SequentialKeyCaptureDialog> = "keySequence";

template <typename T, typename Dialog>
T *commonKeyDialogPart(const Dialog &dialog, const char *part)
{
    return keyDialogPart<T>(dialog, (QLatin1String(keyDialogPrefix<Dialog>) + QLatin1String(part)).toLatin1());
}
template <typename Dialog>
KeyCaptureArea *captureAreaOf(const Dialog &dialog)
{
    return commonKeyDialogPart<KeyCaptureArea>(dialog, "Area");
}
template <typename Dialog>
QLabel *counterOf(const Dialog &dialog)
{
    return commonKeyDialogPart<QLabel>(dialog, "Counter");
}
template <typename Dialog>
QPushButton *okButtonOf(const Dialog &dialog)
{
    return commonKeyDialogPart<QPushButton>(dialog, "Ok");
}
template <typename Dialog>
QPushButton *clearButtonOf(const Dialog &dialog)
{
    return commonKeyDialogPart<QPushButton>(dialog, "Clear");
}

inline QLabel *capturedTextOf(const KeyCaptureDialog &dialog)
{
    return keyDialogPart<QLabel>(dialog, "keyCaptureText");
}
inline QPushButton *recordButtonOf(const SequentialKeyCaptureDialog &dialog)
{
    return keyDialogPart<QPushButton>(dialog, "keySequenceRecord");
}

// One chip per entry, in reading order.
inline QList<QWidget *> chipsOf(const SequentialKeyCaptureDialog &dialog)
{
    QList<QWidget *> chips;
    for (QWidget *chip : dialog.findChildren<QWidget *>(QStringLiteral("keySequenceChip")))
        if (chip->isVisibleTo(&dialog))
            chips.push_back(chip);
    std::sort(chips.begin(), chips.end(),
              [](QWidget *a, QWidget *b) { return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x(); });
    return chips;
}

// The entries as their chips' close marks name them to a screen reader, joined by ",".
inline std::string entriesOf(const SequentialKeyCaptureDialog &dialog)
{
    QStringList names;
    for (QWidget *chip : chipsOf(dialog)) {
        auto *remove = chip->findChild<QToolButton *>(QStringLiteral("keySequenceChipRemove"));
        EXPECT_NE(remove, nullptr) << "a chip without its close mark";
        if (remove)
            names << remove->accessibleName().remove(0, int(QStringLiteral("Remove ").size()));
    }
    return names.join(QLatin1Char(',')).toStdString();
}

} // namespace bruneld::test
