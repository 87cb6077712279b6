#pragma once

#include "app/cached_painting.h"

#include <QFrame>

namespace bruneld {

// The white card every screen lays its sections on: the theme's card opacity, rounded corners
// and a hairline border. Its background is kept as a picture, so a child's own update (a scan
// line, a ticking label) costs a blit of that part and not a rounded shape drawn again. It
// covers the animated backdrop (see markBackdropCover).
class CardFrame : public QFrame
{
    Q_OBJECT

public:
    explicit CardFrame(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CachedPainting<int> m_background;
};

} // namespace bruneld
