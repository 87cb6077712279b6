#pragma once

// The parts of the two key dialogs as a user finds them: by object name, the chips in the order
// they are laid out.

#include "features/host/presentation/action_editor/key_capture/key_capture_area.h"
#include "features/host/presentation/action_editor/key_capture/key_capture_dialog.h"
#include "features/host/presentation/action_editor/key_capture/sequential_key_capture_dialog.h"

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
T *keyDialogPart(const QDialog &dialog, const char *name)
{
    T *found = dialog.findChild<T *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << "no " << name;
    return found;
}

inline KeyCaptureArea *captureAreaOf(const KeyCaptureDialog &dialog)
{
    return keyDialogPart<KeyCaptureArea>(dialog, "keyCaptureArea");
}
inline QLabel *capturedTextOf(const KeyCaptureDialog &dialog)
{
    return keyDialogPart<QLabel>(dialog, "keyCaptureText");
}
inline QLabel *counterOf(const KeyCaptureDialog &dialog)
{
    return keyDialogPart<QLabel>(dialog, "keyCaptureCounter");
}
inline QPushButton *okButtonOf(const KeyCaptureDialog &dialog)
{
    return keyDialogPart<QPushButton>(dialog, "keyCaptureOk");
}
inline QPushButton *clearButtonOf(const KeyCaptureDialog &dialog)
{
    return keyDialogPart<QPushButton>(dialog, "keyCaptureClear");
}

inline KeyCaptureArea *captureAreaOf(const SequentialKeyCaptureDialog &dialog)
{
    return keyDialogPart<KeyCaptureArea>(dialog, "keySequenceArea");
}
inline QLabel *counterOf(const SequentialKeyCaptureDialog &dialog)
{
    return keyDialogPart<QLabel>(dialog, "keySequenceCounter");
}
inline QPushButton *okButtonOf(const SequentialKeyCaptureDialog &dialog)
{
    return keyDialogPart<QPushButton>(dialog, "keySequenceOk");
}
inline QPushButton *clearButtonOf(const SequentialKeyCaptureDialog &dialog)
{
    return keyDialogPart<QPushButton>(dialog, "keySequenceClear");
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
