/*
 * Offers the candidates in a combo box inside a drop box and reports a choice made either way as
 * an id through one handler. A picked row is mapped back to m_entries, while a drop passes on the
 * id of the dragged action. Neither path updates the hint or stores the choice: that happens when
 * setInputs is called with the new value. The drop box does not know the selector and reaches it
 * through three callbacks set in the constructor.
 */
#include "features/host/presentation/action_editor/action_reference/action_reference_selector.h"

#include "app/app_theme.h"
#include "features/host/presentation/action_editor/action_reference/action_reference_drag.h"
#include "features/host/presentation/action_editor/fields/inspector_input_style.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace bruneld {

namespace {

constexpr QRgb boxFill = 0xFFFBF8F1;
constexpr QRgb idleBorder = 0xFFD6E0E8;
constexpr QRgb hoverBorder = 0xFF19A96B;

// The light box: paints its border by the hover level and hands drags to its owner.
class ReferenceDropBox final : public QWidget
{
public:
    explicit ReferenceDropBox(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("referenceDropBox"));
        setAcceptDrops(true);
    }

    // Painting copes with a missing level, but hover and dropped are called unchecked, so both
    // must be set before a drag can arrive.
    std::function<double()> level;
    std::function<void(bool)> hover;
    std::function<void(const ActionDefinition &)> dropped;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double t = level ? level() : 0;
        const double width = 1 + t;
        // A pen is centred on its outline, so the box moves in by half the pen width. At t = 1 the
        // width is 2 and the inset 1, which keeps the whole border inside the widget.
        const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        painter.setPen(QPen(blendColors(QColor::fromRgba(idleBorder), QColor::fromRgba(hoverBorder), t), width));
        painter.setBrush(QColor::fromRgba(boxFill));
        painter.drawRoundedRect(box, 16, 16);
    }

    void dragEnterEvent(QDragEnterEvent *event) override
    {
        // Qt sends the later move events only to a widget that accepted the enter, so a refused
        // drag never turns the highlight on.
        if (!acceptedActionReference(event->mimeData())) {
            event->ignore();
            return;
        }
        event->acceptProposedAction();
        hover(true);
    }

    void dragMoveEvent(QDragMoveEvent *event) override
    {
        // Nothing is kept from the enter event, so the data is parsed again for each move.
        if (acceptedActionReference(event->mimeData()))
            event->acceptProposedAction();
        else
            event->ignore();
    }

    void dragLeaveEvent(QDragLeaveEvent *event) override
    {
        event->accept();
        hover(false);
    }

    void dropEvent(QDropEvent *event) override
    {
        // Qt sends no leave event after a drop, so the highlight has to be turned off here, for a
        // refused drop as well.
        hover(false);
        const auto action = acceptedActionReference(event->mimeData());
        if (!action) {
            event->ignore();
            return;
        }
        event->acceptProposedAction();
        dropped(*action);
    }
};

// The label, cut so that the place after it stays in view, then the page and the slot as the grid
// and the inspector number them.
QString entryText(const ActionReferenceCandidate &candidate)
{
    constexpr int maxLabelLength = 40;
    QString label = QString::fromStdString(candidate.action.label);
    // A label of 40 characters stays whole; one of 41 keeps its first 39 and gains an ellipsis,
    // which makes 40 again.
    if (label.size() > maxLabelLength)
        label = label.left(maxLabelLength - 1) + QChar(0x2026);
    // The candidate counts from 0 and the text from 1: page 0, slot 2 reads "(Page 1, Slot 3)".
    return label + QStringLiteral("  (Page ") + QString::number(candidate.page + 1) + QStringLiteral(", Slot ")
           + QString::number(candidate.slot + 1) + QLatin1Char(')');
}

QLabel *smallLine(QWidget *parent, const char *objectName)
{
    auto *line = new QLabel(parent);
    line->setObjectName(QString::fromLatin1(objectName));
    QFont font(AppTheme::fontFamily);
    font.setPixelSize(11);
    line->setFont(font);
    line->setWordWrap(true);
    return line;
}

} // namespace

// Members are built in the order of their declaration, and m_box must come before the combo, the
// two lines and the highlight, which all take it as their parent.
ActionReferenceSelector::ActionReferenceSelector(const QString &label, const QString &value,
                                                 std::vector<ActionReferenceCandidate> candidates, OnChanged onChanged,
                                                 const QString &noneText, QWidget *parent)
    : QWidget(parent)
    , m_caption(makeInspectorCaption(label, this))
    , m_box(new ReferenceDropBox(this))
    , m_combo(new QComboBox(m_box))
    , m_hint(smallLine(m_box, "referenceHint"))
    , m_empty(smallLine(m_box, "referenceEmpty"))
    , m_highlight(new DropHoverHighlight(m_box, [this] { m_box->update(); }))
{
    // The header knows m_box only as a QWidget, which keeps ReferenceDropBox local to this file.
    // The cast holds because the initializer list has just created that type.
    auto *box = static_cast<ReferenceDropBox *>(m_box);
    box->level = [this] { return m_highlight->level(); };
    box->hover = [this](bool on) { m_highlight->setHovered(on); };
    // The id is not looked up in m_entries. If the owner hands it back as the value and no
    // candidate has it, setInputs shows the none item.
    box->dropped = [this](const ActionDefinition &action) {
        // The owner's rebuild replaces the handler while it runs.
        if (const OnChanged handler = m_onChanged)
            handler(QString::fromStdString(action.id));
    };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_caption->setObjectName(QStringLiteral("referenceCaption"));
    layout->addWidget(m_caption);
    layout->addWidget(m_box);
    auto *inner = new QVBoxLayout(m_box);
    inner->setContentsMargins(12, 12, 12, 12);
    inner->setSpacing(8);
    m_combo->setObjectName(QStringLiteral("referenceCombo"));
    // Long labels are cut rather than widening the panel.
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->setMinimumContentsLength(8);
    m_combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_combo->view()->setTextElideMode(Qt::ElideRight);
    applyInspectorInputDecoration(m_combo, QMargins(12, 10, 12, 10));
    inner->addWidget(m_combo);
    inner->addWidget(m_hint);
    inner->addWidget(m_empty);
    m_empty->setStyleSheet(QStringLiteral("color: #5C6773; background: transparent;"));
    m_empty->setText(QStringLiteral("No reusable actions are available in this profile yet."));

    // The activated signal comes from a user's pick and not from setCurrentIndex, so setInputs
    // cannot call the handler back. The handler is copied because it may call setInputs, which
    // replaces m_onChanged. Row 0 is the none item, so row 3 stands for m_entries[2].
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        const OnChanged handler = m_onChanged;
        if (!handler)
            return;
        // The none item, and a pick of no entry, give the empty id.
        if (index >= 1 && index <= int(m_entries.size()))
            handler(QString::fromStdString(m_entries[std::size_t(index - 1)].id));
        else
            handler(QString());
    });
    // Comes last because it fills in widgets that must already exist.
    setInputs(label, value, std::move(candidates), std::move(onChanged), noneText);
}

void ActionReferenceSelector::setInputs(const QString &label, const QString &value,
                                        std::vector<ActionReferenceCandidate> candidates, OnChanged onChanged,
                                        const QString &noneText)
{
    // Refilling and selecting below would otherwise send out the combo's index signals.
    const QSignalBlocker blocker(m_combo);
    if (m_caption->text() != label)
        m_caption->setText(label);
    m_combo->setAccessibleName(label);
    m_onChanged = std::move(onChanged);

    // An entry holds only the id, the label and the row text, so a change elsewhere in an action
    // does not refill the list.
    std::vector<Entry> entries;
    entries.reserve(candidates.size());
    for (const ActionReferenceCandidate &candidate : candidates)
        entries.push_back({candidate.action.id, candidate.action.label, entryText(candidate)});
    // Equal inputs leave the combo's rows alone. The count test is for the first call: with no
    // candidates and an empty none text both comparisons find no difference, yet the combo holds 0
    // rows instead of 1.
    if (entries != m_entries || noneText != m_noneText || m_combo->count() != int(entries.size()) + 1) {
        m_entries = std::move(entries);
        m_noneText = noneText;
        m_combo->clear();
        m_combo->addItem(noneText, QString());
        for (const Entry &entry : m_entries)
            m_combo->addItem(entry.text, QString::fromStdString(entry.id));
    }

    // Only a current candidate matches; anything else shows as the none item.
    int matched = -1;
    // If two candidates share an id, the first one is shown.
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (QString::fromStdString(m_entries[i].id) == value) {
            matched = int(i);
            break;
        }
    }
    // The none item shifts the rows by one: no match, -1, selects row 0, and the third entry, 2,
    // selects row 3. A value that has no candidate is shown as none, but the handler is not told.
    if (m_combo->currentIndex() != matched + 1)
        m_combo->setCurrentIndex(matched + 1);
    if (matched >= 0) {
        // The hint takes the whole label, which entryText may have cut in the list.
        m_hint->setText(QStringLiteral("Selected: ") + QString::fromStdString(m_entries[std::size_t(matched)].label));
        m_hint->setStyleSheet(QStringLiteral("color: #10161A; background: transparent;"));
    } else {
        m_hint->setText(QStringLiteral("Drag an action here or choose it from the list."));
        m_hint->setStyleSheet(QStringLiteral("color: #5C6773; background: transparent;"));
    }
    m_empty->setVisible(matched < 0 && m_entries.empty());
}

} // namespace bruneld
