/*
 * Builds the floating format bar: a transparent band holding a centred, horizontally scrollable
 * row of five icon buttons, painted as a translucent rounded panel with a drop shadow. Button
 * clicks become styleRequested, carrying a size only for font sizes and 0 otherwise, or
 * bulletsRequested. The size button pops up a menu of "Auto" plus fontSizes(). eventFilter on each
 * button, together with the menu's show and hide signals, brackets pointer use with
 * interactionBegan and interactionEnded. setScheme recolours the icons and runs at the end of the
 * constructor, after every button exists.
 */
#include "widgets/inline_editor/node_format_toolbar.h"

#include "widgets/icons/icon_set.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>

using text_style_ranges::StyleCommand;

NodeFormatToolbar::NodeFormatToolbar(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // The band height adds up from the parts: 2 px outer margin on top, plus 42 px of scroll area
    // (set below), plus 2 px at the bottom, gives 46 px.
    setFixedHeight(kBandHeight);
    // Nothing is filled behind the widget, so only the rounded rect drawn in paintEvent shows.
    setAttribute(Qt::WA_TranslucentBackground);

    auto* scroll = new QScrollArea(this);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The panel keeps its own size hint instead of being squeezed, so a bar narrower than the row
    // scrolls sideways rather than shrinking the buttons.
    scroll->setWidgetResizable(false);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);

    m_panel = new QWidget;
    m_panel->setFocusPolicy(Qt::NoFocus);
    m_row = new QHBoxLayout(m_panel);
    m_row->setContentsMargins(6, 3, 6, 3);
    m_row->setSpacing(2);
    scroll->setWidget(m_panel);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 2, 0, 2);
    // The stretches on both sides keep the scroll area centred in the band.
    outer->addStretch();
    outer->addWidget(scroll);
    outer->addStretch();

    // These tooltips are French in both languages.
    m_size = addButton(QStringLiteral("Taille du texte"));
    m_bold = addButton(QStringLiteral("Gras"));
    m_italic = addButton(QStringLiteral("Italique"));
    m_underline = addButton(QStringLiteral("Souligné"));
    m_bullets = addButton(QStringLiteral("Liste à puce"));

    m_sizeMenu = new QMenu(this);
    m_sizeMenu->setAccessibleName(m_size->toolTip());
    QAction* autoSize = m_sizeMenu->addAction(QStringLiteral("Auto"));
    connect(autoSize, &QAction::triggered, this,
            [this] { Q_EMIT styleRequested(StyleCommand::clearFontSize, 0); });
    for (double size : fontSizes()) {
        QAction* action = m_sizeMenu->addAction(QString::number(size));
        connect(action, &QAction::triggered, this,
                [this, size] { Q_EMIT styleRequested(StyleCommand::fontSize, size); });
    }
    // While the menu is open, the editor is told to stay open; eventFilter holds back
    // interactionEnded on a release that happens while the menu shows.
    connect(m_sizeMenu, &QMenu::aboutToShow, this, &NodeFormatToolbar::interactionBegan);
    connect(m_sizeMenu, &QMenu::aboutToHide, this, &NodeFormatToolbar::interactionEnded);
    connect(m_size, &QToolButton::clicked, this,
            [this] { m_sizeMenu->popup(m_size->mapToGlobal(QPoint(0, m_size->height()))); });
    connect(m_bold, &QToolButton::clicked, this, [this] { Q_EMIT styleRequested(StyleCommand::bold, 0); });
    connect(m_italic, &QToolButton::clicked, this,
            [this] { Q_EMIT styleRequested(StyleCommand::italic, 0); });
    connect(m_underline, &QToolButton::clicked, this,
            [this] { Q_EMIT styleRequested(StyleCommand::underline, 0); });
    connect(m_bullets, &QToolButton::clicked, this, &NodeFormatToolbar::bulletsRequested);

    // Lays out the panel first, so its size hint includes all five buttons before the widths below
    // are taken from it.
    m_panel->adjustSize();
    scroll->setFixedHeight(kBandHeight - 4);
    // With five 32 px buttons, 4 gaps of 2 and margins 6+6, the row is 180 px wide. The area can
    // shrink to 120 px and scrolls below the full 180.
    scroll->setMinimumWidth(std::min(m_panel->sizeHint().width(), 120));
    scroll->setMaximumWidth(m_panel->sizeHint().width());

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 60));
    setGraphicsEffect(shadow);
    // Gives the icons and panel colours before any caller supplies a scheme.
    setScheme(ColorScheme::fromSeed(ColorScheme::appSeed(), false));
}

QToolButton* NodeFormatToolbar::addButton(const QString& tip) {
    auto* button = new QToolButton(m_panel);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setIconSize(QSize(18, 18));
    button->setFixedSize(32, 32);
    // Routes each button's press and release through eventFilter.
    button->installEventFilter(this);
    m_row->addWidget(button);
    return button;
}

QToolButton* NodeFormatToolbar::button(StyleCommand command) const {
    switch (command) {
    case StyleCommand::bold:
        return m_bold;
    case StyleCommand::italic:
        return m_italic;
    case StyleCommand::underline:
        return m_underline;
    case StyleCommand::fontSize:
    case StyleCommand::clearFontSize:
        return m_size;
    }
    // Reached only for a value outside the listed enumerators. Bullets have no StyleCommand and
    // use bulletsButton() instead.
    return nullptr;
}

void NodeFormatToolbar::setScheme(const ColorScheme& scheme) {
    m_scheme = scheme;
    const QColor ink = scheme.onSurface;
    m_size->setIcon(glyphIcon(Glyph::textSize, ink));
    m_bold->setIcon(glyphIcon(Glyph::bold, ink));
    m_italic->setIcon(glyphIcon(Glyph::italic, ink));
    m_underline->setIcon(glyphIcon(Glyph::underline, ink));
    m_bullets->setIcon(glyphIcon(Glyph::bulletList, ink));
    // Repaints the panel, because paintEvent reads the surface colour from m_scheme.
    update();
}

bool NodeFormatToolbar::eventFilter(QObject* watched, QEvent* event) {
    // A press anywhere on the row keeps the editor open until the press ends.
    if (event->type() == QEvent::MouseButtonPress)
        Q_EMIT interactionBegan();
    else if (event->type() == QEvent::MouseButtonRelease && !m_sizeMenu->isVisible())
        Q_EMIT interactionEnded();
    // The event is passed on, never consumed, so the buttons still receive their clicks.
    return QWidget::eventFilter(watched, event);
}

void NodeFormatToolbar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor surface = m_scheme.surface;
    // Makes the panel slightly see-through (94% opaque).
    surface.setAlphaF(0.94f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(surface);
    // QScrollArea puts its widget inside its viewport, so the panel's grandparent is the scroll
    // area. Only that centred area is painted, not the whole band.
    const QWidget* scroll = m_panel->parentWidget() ? m_panel->parentWidget()->parentWidget() : nullptr;
    const QRect panelRect = scroll ? scroll->geometry() : rect();
    // The half-pixel inset keeps the antialiased edge inside the widget. The corner radius is 8.
    painter.drawRoundedRect(QRectF(panelRect).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}
