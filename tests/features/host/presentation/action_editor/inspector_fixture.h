#pragma once

// The action inspector in a shown window over a small owner: it stores each changed action in
// its profile and calls setInputs again, at once or, like the Profiles tab, on the next turn of
// the event loop. Settings live in a temporary folder.

#include <gtest/gtest.h>

#include "app/app_theme.h"
#include "features/host/presentation/action_editor/inspector/action_inspector.h"
#include "features/host/presentation/action_editor/inspector/action_inspector_header.h"
#include "features/host/presentation/action_editor/inspector/drag_auto_scroll.h"
#include "state/app_state_scope.h"
#include "state/settings/ui_settings_state.h"
#include "support/layout_settle.h"
#include "support/memory_credential_store.h"

#include "features/host/presentation/host_window_doubles.h"
#include "support/run_task.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <utility>
#include <vector>

namespace bruneld::test {

inline ActionDefinition sampleAction(std::string id, std::string label)
{
    return ActionDefinition{.id = std::move(id),
                            .label = std::move(label),
                            .kind = ActionKind::keystroke,
                            .iconCodePoint = 0xe312,
                            .accentValue = 0xFF326DFF,
                            .payload = Json{{"value", "ctrl+c"}}};
}

class InspectorTest : public ::testing::Test
{
protected:
    InspectorTest()
        : settings(folder.filePath(QStringLiteral("settings.ini")), std::make_shared<MemoryCredentialStore>())
        , scope(&settings)
    {
        runTask(settings.init());
    }

    // The inspector for that slot of the profile, in a shown, active window.
    ActionInspector &open(Profile shown, std::optional<int> slot, QSize size = {460, 900})
    {
        profile = std::move(shown);
        selected = slot;
        window = std::make_unique<QWidget>();
        AppTheme::apply(*window);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        inspector = new ActionInspector(scope, window.get());
        inspector->setFileDialogs(dialogs);
        layout->addWidget(inspector);
        // Something outside the inspector to press.
        outside = new QWidget(window.get());
        outside->setObjectName(QStringLiteral("outside"));
        outside->setFixedHeight(40);
        layout->addWidget(outside);
        refresh();
        window->resize(size);
        window->show();
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *inspector;
    }

    ActionInspector::Inputs inputs()
    {
        return {.profile = profile,
                .profiles = profile ? std::vector<Profile>{*profile} : std::vector<Profile>{},
                .selectedSlotIndex = selected,
                .onActionChanged =
                    [this](int slot, ActionDefinition action) {
                        changes.emplace_back(slot, action);
                        profile->actions[std::size_t(slot)] = std::move(action);
                        if (deferred)
                            QTimer::singleShot(0, inspector, [this] { refresh(); });
                        else
                            refresh();
                    },
                .onClearSlot = [this](int slot) { clears.push_back(slot); },
                .onProfileChanged = [](Profile) {}};
    }
    void refresh() { inspector->setInputs(inputs()); }

    // The layout passes a change asked for done (wrapped texts finding their height among them),
    // and rows replaced gone from the layout.
    void settleLayout() const
    {
        if (!settleLayoutOf(*window))
            ADD_FAILURE() << "the layout keeps changing";
    }

    // The scrolled body at least as tall as its content needs at its width: shorter, the layout
    // squeezes fields below their minimum.
    void expectBodyFits() const
    {
        const auto *body = find<QScrollArea>(QStringLiteral("actionInspectorBody"));
        ASSERT_NE(body, nullptr);
        const QWidget *content = body->widget();
        EXPECT_GE(content->height(), content->heightForWidth(content->width()));
    }

    const ActionDefinition &stored() const { return profile->actions[std::size_t(*selected)]; }

    template <typename T = QWidget>
    T *find(const QString &name) const
    {
        return inspector->findChild<T *>(name);
    }
    // The inspector's parts as a user finds them.
    ActionInspectorHeader *header() const
    {
        return inspector->findChild<ActionInspectorHeader *>(QString(), Qt::FindDirectChildrenOnly);
    }
    QScrollArea *body() const { return find<QScrollArea>(QStringLiteral("actionInspectorBody")); }
    // The body's own, which scrolls it while a drag nears its edges.
    DragAutoScroll *dragScroll() const
    {
        return body()->findChild<DragAutoScroll *>(QString(), Qt::FindDirectChildrenOnly);
    }
    // "Select a button to edit its settings." in place of the fields.
    bool showsPlaceholder() const
    {
        auto *text = find<QLabel>(QStringLiteral("inspectorPlaceholderText"));
        EXPECT_NE(text, nullptr) << "no placeholder text";
        return text && text->isVisibleTo(inspector);
    }

    // A press on the widget outside the inspector, as a user clicking elsewhere.
    void clickOutside() { QTest::mouseClick(outside, Qt::LeftButton); }

    QTemporaryDir folder;
    UiSettingsState settings;
    AppStateScope scope;
    RecordingFileDialogs dialogs;
    std::unique_ptr<QWidget> window;
    ActionInspector *inspector = nullptr;
    QWidget *outside = nullptr;
    std::optional<Profile> profile;
    std::optional<int> selected;
    bool deferred = false;
    std::vector<std::pair<int, ActionDefinition>> changes;
    std::vector<int> clears;
};

inline Profile sampleProfile(std::vector<ActionDefinition> actions)
{
    return Profile{.id = "p1", .name = "Desk", .actions = std::move(actions), .isPrimary = true};
}

} // namespace bruneld::test
