/*
 * Opens a QrCard's content, sweep and geometry to the tests by calling the card's members of the
 * same names. Only freezeScanLine takes the card as non-const, as it stops the line at the
 * progress given.
 */
#pragma once

// The tests' way into parts of qr_card.h that no owner of it calls.

#include "features/host/presentation/pairing/qr_card.h"

namespace bruneld {
struct QrCardParts
{
    static const std::string &qrData(const QrCard &of) { return of.qrData(); }
    static const QString &code(const QrCard &of) { return of.code(); }
    static double scanProgress(const QrCard &of) { return of.scanProgress(); }
    static std::chrono::milliseconds runningTime(const QrCard &of) { return of.runningTime(); }
    static void freezeScanLine(QrCard &of, double progress) { return of.freezeScanLine(progress); }
    static bool isAnimating(const QrCard &of) { return of.isAnimating(); }
    static double scale(const QrCard &of) { return of.scale(); }
    static QRectF squareRect(const QrCard &of) { return of.squareRect(); }
    // Both constants are taken from QrCard, so tests using them follow a change there.
    static constexpr auto frameInterval = QrCard::frameInterval;
    static constexpr auto squareSize = QrCard::squareSize;
};
} // namespace bruneld
