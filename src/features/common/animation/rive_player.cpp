/*
 * Supplies a decoder that returns null for every input, so callers take the path they keep for
 * undecodable files.
 */
#include "features/common/animation/rive_player.h"

namespace bruneld {

namespace {

class UnavailableRiveDecoder final : public RiveDecoder
{
public:
    std::unique_ptr<RiveAnimation> decode(const QByteArray &) override { return nullptr; }
};

} // namespace

std::unique_ptr<RiveDecoder> createRiveDecoder()
{
    return std::make_unique<UnavailableRiveDecoder>();
}

} // namespace bruneld
