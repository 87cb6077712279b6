#pragma once

#include "app/kept_picture_effect.h"
#include "support/image_difference.h"

#include <QImage>
#include <QScreen>
#include <QWidget>

#include <initializer_list>
#include <vector>

namespace bruneld::test {

// How far what a shown window holds (its backing store) lies from the window drawn afresh with
// those kept pictures off, every child under them painting itself. Drawing afresh makes the
// pictures again afterwards.
inline int differenceFromDrawnAfresh(QWidget &window, const std::vector<KeptPictureEffect *> &pictures)
{
    const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
    for (KeptPictureEffect *picture : pictures)
        picture->setEnabled(false);
    const QImage fresh = window.grab().toImage().convertToFormat(shown.format());
    for (KeptPictureEffect *picture : pictures)
        picture->setEnabled(true);
    return largestDifference(shown, fresh);
}

inline int differenceFromDrawnAfresh(QWidget &window, std::initializer_list<KeptPictureEffect *> pictures)
{
    return differenceFromDrawnAfresh(window, std::vector<KeptPictureEffect *>(pictures));
}

} // namespace bruneld::test
