#pragma once

// One scraped card as both roles' scraping tiles draw it: the picture covering a rounded box (or a
// dark box with the tile's icon while there is none), a shade towards the bottom, the badge pill
// at the top left, the position pill at the top right, and the subtitle and title from the
// bottom up. The roles differ only in the numbers of the look.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace bruneld {

struct MaterialIcon;

struct ScrapingCardLook
{
    double radius = 10;
    QColor base = Qt::transparent; // under everything
    QColor placeholder;            // the box without a picture
    double placeholderIcon = 30;
    int shadeTop = 20;
    std::optional<int> shadeMiddle; // at half height
    int shadeBottom = 209;
    double pillFont = 10;
    double badgeAlpha = 0.88; // of the accent
    int badgeInk = 219;       // the badge text's black
    int counterFill = 122;    // the position pill's black
    double subtitleFont = 10;
    double subtitleGap = 4;
    QFont titleFont;
    int titleLines = 3;
};

struct ScrapingCardText
{
    QString title;
    QString subtitle;
    QString badge;
    QString counter; // empty: no position pill
};

// The part of the picture that covers the box, cut to the box's proportions.
QRectF scrapingCardCoverSource(const QImage &picture, const QRectF &box);

// `picture` null: no picture; `placeholder` then says whether the dark box and icon stand in.
void paintScrapingCard(QPainter &painter, const QRectF &box, const ScrapingCardLook &look, const ScrapingCardText &text,
                       const QImage &picture, bool placeholder, const MaterialIcon &icon, const QColor &accent,
                       double opacity);

} // namespace bruneld
