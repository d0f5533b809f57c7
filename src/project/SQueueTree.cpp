// The session tree's nodes, their images and the lookups the run queue relies on.
#include "project/SQueueTree.h"

#include "oracle/OracleSession.h"
#include "settings/FontSettings.h"

#include <QHeaderView>
#include <QPainter>
#include <QPixmap>

namespace {

// The images of imglSQ: a stack of requests for the root, a database drum for a session, an
// amber clock for a waiting request and a green play mark for the executing one.
QIcon SQueueImage(int imageIndex)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (imageIndex) {
    case sqiRoot:
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(QColor(230, 230, 230));
        for (int y : {2, 6, 10})
            p.drawRect(2, y, 12, 3);
        break;
    case sqiSession:
        p.setPen(QPen(QColor(30, 70, 140), 1));
        p.setBrush(QColor(120, 160, 220));
        p.drawRect(3, 4, 10, 9);
        p.drawEllipse(3, 2, 10, 4);
        p.drawEllipse(3, 11, 10, 4);
        break;
    case sqiWaiting:
        p.setPen(QPen(QColor(200, 130, 0), 1.5));
        p.setBrush(QColor(255, 230, 160));
        p.drawEllipse(2, 2, 12, 12);
        p.drawLine(8, 8, 8, 4);
        p.drawLine(8, 8, 11, 9);
        break;
    case sqiExecuting:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 150, 0));
        p.drawPolygon(QPolygon({{4, 2}, {13, 8}, {4, 14}}));
        break;
    default:
        return {};
    }
    return QIcon(pixmap);
}

} // namespace

TSQueueItem::TSQueueItem(const TSQueueNode& node)
    : Node(node)
{
}

QVariant TSQueueItem::data(int column, int role) const
{
    if (column == 0 && role == Qt::DisplayRole)
        return Node.Name;
    if (column == 0 && role == Qt::DecorationRole) {
        const auto* tree = static_cast<const TSQueueTree*>(treeWidget());
        return tree ? tree->Image(Node.ImageIndex) : QIcon();
    }
    return QTreeWidgetItem::data(column, role);
}

int TSQueueItem::Level() const
{
    int level = 0;
    for (const QTreeWidgetItem* up = parent(); up; up = up->parent())
        ++level;
    return level;
}

TSQueueTree::TSQueueTree(QWidget* parent)
    : QTreeWidget(parent)
{
    setObjectName("SessionTree");
    setColumnCount(1);
    header()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    ApplyFont(this, ProgramFont(), ProgramFontColor());
    for (int image = sqiRoot; image <= sqiExecuting; ++image)
        Images.append(SQueueImage(image));
}

QIcon TSQueueTree::Image(int imageIndex) const
{
    return imageIndex >= 0 && imageIndex < Images.size() ? Images[imageIndex] : QIcon();
}

QString TSQueueTree::SessionCaption(const TOracleSession& session)
{
    // Whatever follows a "/" in a user name would be a password.
    return session.LogonUsername().section('/', 0, 0) + "@" + session.LogonDatabase();
}

TSQueueItem* TSQueueTree::Root() const
{
    return topLevelItemCount() > 0 ? Item(topLevelItem(0)) : nullptr;
}

QList<TSQueueItem*> TSQueueTree::SessionNodes() const
{
    QList<TSQueueItem*> sessions;
    if (TSQueueItem* root = Root())
        for (int i = 0; i < root->childCount(); ++i)
            sessions.append(Item(root->child(i)));
    return sessions;
}

void TSQueueTree::BuildSessionTree(const TOracleSession* mainSession)
{
    clear();
    auto* root = new TSQueueItem(TSQueueNode("Transaction Queue", sqiRoot));
    addTopLevelItem(root);
    TSQueueItem* sessionNode = nullptr;
    if (mainSession && mainSession->Connected()) {
        TSQueueNode node(SessionCaption(*mainSession), sqiSession);
        node.TabId = -1;
        node.Session = mainSession;
        sessionNode = new TSQueueItem(node);
        root->addChild(sessionNode);
    }
    root->setExpanded(true);
    if (sessionNode)
        setCurrentItem(sessionNode);
}

void TSQueueTree::AddSessionNode(const TOracleSession* session, int tabId)
{
    TSQueueItem* root = Root();
    if (!root || !session || !session->Connected())
        return;
    TSQueueNode node(SessionCaption(*session), sqiSession);
    node.TabId = tabId;
    node.Session = session;
    root->addChild(new TSQueueItem(node));
    root->setExpanded(true);
}

void TSQueueTree::RemoveSessionNode(const TOracleSession* session, int tabId)
{
    if (!session)
        return;
    if (TSQueueItem* node = FindSessionNode(session, tabId))
        DeleteNode(node);
}

TSQueueItem* TSQueueTree::FindSessionNode(const TOracleSession* session, int tabId) const
{
    for (TSQueueItem* node : SessionNodes())
        if (node->Node.Session == session && node->Node.TabId == tabId)
            return node;
    return nullptr;
}

TSQueueItem* TSQueueTree::FindRequestNode(int tabId) const
{
    for (TSQueueItem* session : SessionNodes())
        for (int i = 0; i < session->childCount(); ++i)
            if (Item(session->child(i))->Node.TabId == tabId)
                return Item(session->child(i));
    return nullptr;
}

TSQueueItem* TSQueueTree::AddRequestNode(TSQueueItem* sessionNode, const QString& name, int tabId)
{
    TSQueueNode node(name, sqiWaiting);
    node.TabId = tabId;
    auto* request = new TSQueueItem(node);
    sessionNode->addChild(request);
    return request;
}

void TSQueueTree::DeleteNode(TSQueueItem* node)
{
    setCurrentItem(node);
    delete node;
}
