#pragma once

#include <QString>
#include <optional>

class ZarnMap;

enum class PendingLinkMode {
    hierarchy, // the next tapped node becomes a child of the source
    reference, // an arrow goes from the source to the next tapped node
};

// The link to make once link mode completes.
struct LinkRequest {
    PendingLinkMode mode;
    QString sourceId;
    QString targetId;
};

// Re-parenting rule: both exist, the child is not the root, not the parent itself, not already its
// child, and the parent is not below the child.
bool canLinkNodeToParent(const ZarnMap& map, const QString& childId, const QString& parentId);
// No arrow to itself and no second arrow in the same direction.
bool canCreateReferenceEdge(const ZarnMap& map, const QString& fromId, const QString& toId);

// Link mode of the canvas: started from a node, completed by a tap on another node.
class PendingLink {
public:
    // A new start while pending replaces the mode and the source.
    void start(PendingLinkMode mode, const QString& sourceId) {
        m_mode = mode;
        m_sourceId = sourceId;
    }
    void cancel() {
        m_mode.reset();
        m_sourceId.clear();
    }

    bool isPending() const { return m_mode.has_value(); }
    std::optional<PendingLinkMode> mode() const { return m_mode; }
    const QString& sourceId() const { return m_sourceId; }

    // A tap on a node while link mode may be pending. A tap on the source keeps link mode; a tap on
    // any other node ends it and gives the link to make when the rules allow it.
    std::optional<LinkRequest> tapNode(const ZarnMap& map, const QString& tappedId);

private:
    std::optional<PendingLinkMode> m_mode;
    QString m_sourceId;
};
