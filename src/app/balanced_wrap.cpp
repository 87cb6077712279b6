/*
 * Tries every break position in turn, measures both halves with the caller's function and keeps
 * the lowest score, so one call can measure twice per character.
 */
#include "app/balanced_wrap.h"

#include <cmath>

namespace bruneld {

QString balancedWrap(const QString &text, const std::function<double(const QString &)> &width, double available)
{
    if (text.contains(QLatin1Char(' ')) || text.contains(QLatin1Char('\n')) || width(text) <= available)
        return text;
    static const QString particles = QStringLiteral("がをはにのでと、");
    qsizetype best = -1;
    double bestScore = 0;
    for (qsizetype at = 1; at < text.size(); ++at) {
        // A break here would cut a surrogate pair in two.
        if (text.at(at).isLowSurrogate())
            continue;
        const double first = width(text.left(at));
        const double second = width(text.mid(at));
        if (first > available || second > available)
            continue;
        // The more even the better; a break after a particle is worth a little unevenness.
        double score = std::abs(first - second);
        // With 200 available, halves of 90 and 110 score 20, but 80 and 120 after a particle score
        // 40 - 50 = -10 and win.
        if (particles.contains(text.at(at - 1)))
            score -= available / 4;
        if (best < 0 || score < bestScore) {
            best = at;
            bestScore = score;
        }
    }
    return best < 0 ? text : text.left(best) + QLatin1Char('\n') + text.mid(best);
}

} // namespace bruneld
