// The key-logic editor in an inspector whose owner cannot take a whole profile.

#include "features/host/presentation/action_editor/key_logic/key_logic_preset_block.h"

#include "features/host/presentation/action_editor/inspector_fixture.h"

namespace bruneld::test {
namespace {

using KeyLogicInspectorTest = InspectorTest;

TEST_F(KeyLogicInspectorTest, NoPresetsWithoutAProfileHandler)
{
    const ActionDefinition wheel =
        sampleAction("k", "Knob")
            .copyWith({.kind = ActionKind::keyLogic, .payload = Json{{"controlSurface", "wheel"}}});
    open(sampleProfile({wheel}), 0);
    // Proves the lookup name matches a block while the handler is set, so the null result further
    // down means the block went away.
    EXPECT_NE(find<KeyLogicPresetBlock>(QStringLiteral("keyLogicPresets")), nullptr);

    ActionInspector::Inputs without = inputs();
    without.onProfileChanged = {};
    inspector->setInputs(std::move(without));
    // Widgets dropped with deleteLater live on until their event is delivered, and no event loop
    // runs between these lines, so pending deletions are carried out before the lookups.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(find<KeyLogicPresetBlock>(QStringLiteral("keyLogicPresets")), nullptr);
    EXPECT_NE(find<QWidget>(QStringLiteral("payload_stepThreshold")), nullptr) << "the rest of the editor stays";
}

} // namespace
} // namespace bruneld::test
