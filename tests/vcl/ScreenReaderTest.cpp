// What a screen reader hears while the operator works a box with the keys. Qt tells the desktop's
// accessibility bridge only on a platform that has one: this program runs under Xvfb, with a real
// accessibility bus and the bridge switched on as a screen reader would switch it on. The tests
// either take the bridge's place, to hear each event as Qt gives it, or listen on the bus as a
// screen reader does.
#include "support/ReadyChild.h"
#include "support/RecordingDialogService.h"
#include "vcl/TApplication.h"
#include "vcl/TComboBox.h"
#include "vcl/TLabel.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// What stands in the way of a real accessibility bus: a program this machine lacks, for which the
// tests are skipped, saying which; or one that fails, for which they fail, saying how. Both empty
// once the launcher answers.
struct Hindrance {
    QString missing;
    QString failure;
};

// A session bus of the run's own, as a desktop session has one, with the accessibility bus that
// the desktop's launcher (at-spi2-core) starts on it, so that Qt's bridge talks to a real one. It
// is made before the application, whose platform opens the session bus as it starts; its folders
// are a temporary runtime folder, never the home folder. Everything goes when the run ends: the
// launcher and its bus end with the session bus.
class SessionBus {
public:
    SessionBus() : daemon_(Start(runtime_)) {
        if (!daemon_.Line().empty())
            qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray::fromStdString(daemon_.Line()));
    }

    // Starts the accessibility bus as a desktop session has it running, and switches Qt's bridge
    // on as a screen reader would: the bridge, made at the first question about accessibility,
    // then joins it.
    Hindrance StartAccessibility() const {
        if (daemon_.Line().empty())
            return Installed(QStringLiteral("dbus-daemon"))
                       ? Hindrance{{}, QStringLiteral("dbus-daemon did not start a session bus")}
                       : Missing(QStringLiteral("dbus-daemon"), QStringLiteral("dbus-daemon"));
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        QProcess send;
        send.setStandardOutputFile(QProcess::nullDevice());
        send.start(QStringLiteral("dbus-send"),
                   {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                    QStringLiteral("--dest=org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                    QStringLiteral("org.a11y.Bus.GetAddress")});
        if (!send.waitForStarted())
            return Missing(QStringLiteral("dbus-send"), QStringLiteral("dbus-bin"));
        if (!send.waitForFinished(30000))
            return {{}, QStringLiteral("the accessibility bus launcher did not answer")};
        if (send.exitStatus() == QProcess::NormalExit && send.exitCode() == 0)
            return {};
        const QString error = QString::fromLocal8Bit(send.readAllStandardError()).trimmed();
        // The bus knows no service of that name: no launcher is installed.
        if (error.contains(QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown")))
            return Missing(QStringLiteral("at-spi-bus-launcher"), QStringLiteral("at-spi2-core"));
        return {{}, QStringLiteral("the accessibility bus did not start: ") + error};
    }

private:
    static std::vector<std::string> Start(const QTemporaryDir& runtime) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        return {"dbus-daemon", "--session", "--nofork", "--print-address=%fd"};
    }
    static bool Installed(const QString& program) {
        return !QStandardPaths::findExecutable(program).isEmpty();
    }
    static Hindrance Missing(const QString& program, const QString& package) {
        return {QStringLiteral("no accessibility bus: %1 is not installed (package %2, which "
                               "scripts/setup test installs)")
                    .arg(program, package),
                {}};
    }

    QTemporaryDir runtime_;
    testsupport::ReadyChild daemon_;
};

const SessionBus sessionBus;

// Takes the bridge's place for its lifetime, noting every event about a list or its entries: as
// "event role name" for an entry (marked when it has the focus), as "event role (items)" for the
// list, whose names are noted apart, since Qt leaves its own list unnamed.
class HeardEvents {
public:
    HeardEvents() {
        heard_ = this;
        QAccessible::installUpdateHandler(&HeardEvents::Hear);
    }
    ~HeardEvents() {
        QAccessible::installUpdateHandler(nullptr);
        heard_ = nullptr;
    }
    HeardEvents(const HeardEvents&) = delete;
    HeardEvents& operator=(const HeardEvents&) = delete;

    QStringList lines;
    QStringList listNames;
    struct Heard {
        QStringList lines, listNames;
    };

private:
    static void Hear(QAccessibleEvent* event) {
        QAccessibleInterface* about = event->accessibleInterface();
        if (about == nullptr)
            return;
        const QAccessible::Role role = about->role();
        if (role != QAccessible::List && role != QAccessible::ListItem)
            return;
        QString line =
            QStringLiteral("%1 %2 ").arg(int(event->type()), 0, 16).arg(int(role), 0, 16);
        if (role == QAccessible::List) {
            line += QStringLiteral("(%1)").arg(about->childCount());
            heard_->listNames << about->text(QAccessible::Name);
        } else {
            line += about->text(QAccessible::Name);
            if (about->state().focused)
                line += QStringLiteral(" focused");
        }
        heard_->lines << line;
    }
    static inline HeardEvents* heard_ = nullptr;
};

// A client of the accessibility bus, as a screen reader is one: it asks the registry for the
// focus events, as Orca does, and notes each object that a focus event is sent from, by the name
// the object gives on the bus when asked.
class BusListener : public QObject {
    Q_OBJECT

public:
    BusListener() : bus_(QDBusConnection::connectToBus(Address(), QStringLiteral("listener"))) {
        bus_.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                     QStringLiteral("StateChanged"), this, SLOT(StateChanged(QDBusMessage)));
        QDBusMessage registering = QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
        // From every program: no program's bus name.
        registering << QStringLiteral("object:state-changed:focused") << QStringList() << QString();
        registered_ = bus_.call(registering).type() == QDBusMessage::ReplyMessage;
    }
    ~BusListener() override { QDBusConnection::disconnectFromBus(QStringLiteral("listener")); }

    bool Registered() const { return registered_ && bus_.isConnected(); }
    int Heard() const { return static_cast<int>(focused_.size()); }
    void Forget() { focused_.clear(); }
    // The objects that gained the focus, in order, by their names on the bus: asked once the
    // events are in, since the program answers from this thread's event loop, which delivers the
    // next events meanwhile. Those are appended while the names are asked, so the ones heard so
    // far are walked as a copy.
    QStringList Focused() {
        QStringList names;
        const QList<QDBusMessage> heard = focused_;
        for (const QDBusMessage& from : heard)
            names << Property(from, QStringLiteral("Name"));
        return names;
    }

private slots:
    void StateChanged(const QDBusMessage& message) {
        const QList<QVariant> arguments = message.arguments();
        if (arguments.size() >= 2 && arguments[0].toString() == QStringLiteral("focused") &&
            arguments[1].toInt() == 1)
            focused_ << message;
    }

private:
    static QString Address() {
        return QDBusConnection::sessionBus()
            .call(QDBusMessage::createMethodCall(
                QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")))
            .arguments()
            .value(0)
            .toString();
    }
    // The call keeps this thread's event loop running, for the program to answer.
    QString Property(const QDBusMessage& from, const QString& name) {
        QDBusMessage get = QDBusMessage::createMethodCall(
            from.service(), from.path(), QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        get << QStringLiteral("org.a11y.atspi.Accessible") << name;
        const QVariant value = bus_.call(get, QDBus::BlockWithGui).arguments().value(0);
        return value.value<QDBusVariant>().variant().toString();
    }

    QDBusConnection bus_;
    bool registered_ = false;
    QList<QDBusMessage> focused_;
};

class ScreenReader : public ::testing::Test {
protected:
    // Before the first window, which makes the bridge. A failure here would have googletest
    // count every test of the suite as skipped: each test tells it instead.
    static void SetUpTestSuite() { hindrance = sessionBus.StartAccessibility(); }
    void SetUp() override {
        if (!hindrance.missing.isEmpty())
            GTEST_SKIP() << hindrance.missing.toStdString();
        ASSERT_TRUE(hindrance.failure.isEmpty()) << hindrance.failure.toStdString();
    }

    ScreenReader() {
        application.UseDialogs(boxes);
        application.Initialize();
        const vcl::TFont font = vcl::TFont::ArialBold(16);
        using P = vcl::TControlProps;
        label = new vcl::TLabel(&form, P("Label1")
                                           .Caption(QStringLiteral(" نام خانوادگي : "))
                                           .Bounds(180, 8, 83, 19)
                                           .Font(font));
        box = new vcl::TComboBox(
            &form, P("ComboBox1").Bounds(8, 8, 161, 27).Font(font).TabOrder(0).ItemHeight(19));
        label->SetFocusControl(box);
        for (const QString& entry : Entries)
            box->AddItem(entry);
        // Qt's own box beside it, worked with the same keys: what a screen reader is used to.
        stock = new QComboBox(&form);
        stock->setGeometry(8, 48, 161, 27);
        stock->setEditable(true);
        stock->addItems(Entries);
        stock->setAccessibleName(QStringLiteral("نام خانوادگي"));
        stock->setCurrentIndex(-1);
        form.Show();
    }

    // Alt+Down opens the list, then the keys move in it.
    static HeardEvents::Heard HeardFrom(QComboBox* combo, std::initializer_list<Qt::Key> keys) {
        combo->setFocus();
        HeardEvents heard;
        QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
        EXPECT_TRUE(combo->view()->isVisible());
        for (const Qt::Key key : keys)
            QTest::keyClick(combo->view(), key);
        combo->hidePopup();
        return {heard.lines, heard.listNames};
    }

    static inline Hindrance hindrance;
    const QStringList Entries = {QStringLiteral("رضايي"), QStringLiteral("رحيمي"),
                                 QStringLiteral("احمدي")};
    testsupport::RecordingDialogService boxes;
    vcl::TApplication application;
    vcl::TForm form{vcl::TFormProps(QStringLiteral("FormT")).Bounds(0, 0, 300, 120)};
    vcl::TLabel* label = nullptr;
    vcl::TComboBox* box = nullptr;
    QComboBox* stock = nullptr;
};

TEST_F(ScreenReader, TheOpenListTellsTheEntryAtEachKeyAsQtsOwnListDoes) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    ASSERT_TRUE(QTest::qWaitFor([] { return QAccessible::isActive(); })) << "the bridge is off";
    const auto [ours, ourNames] = HeardFrom(box, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up});
    const auto [qts, qtNames] = HeardFrom(stock, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up});
    EXPECT_EQ(ours, qts) << ours.join(u'\n').toStdString() << "\n-- Qt's own:\n"
                         << qts.join(u'\n').toStdString();

    // The list is heard with its size; then each entry the keys reach, focused.
    const QString focus = QString::number(int(QAccessible::Focus), 16);
    EXPECT_TRUE(ours.contains(
        QStringLiteral("%1 %2 (3)").arg(focus, QString::number(int(QAccessible::List), 16))))
        << ours.join(u'\n').toStdString();
    const QString item = focus + u' ' + QString::number(int(QAccessible::ListItem), 16) + u' ';
    QStringList entriesHeard;
    for (const QString& line : ours)
        if (line.startsWith(item) && line.endsWith(u" focused"))
            entriesHeard << line.section(u' ', 2, -2);
    EXPECT_EQ(entriesHeard, (QStringList{Entries[0], Entries[1], Entries[2], Entries[1]}));
    // Named by the box it drops down from, where Qt's own list goes unnamed.
    ASSERT_FALSE(ourNames.isEmpty());
    EXPECT_EQ(ourNames, QStringList(ourNames.size(), QStringLiteral("نام خانوادگي")));
}

// An empty box: the focus lands on the box, and of the box and the edit field inside it only the
// box is named, so its label is heard once.
TEST_F(ScreenReader, AnEmptyBoxIsHeardByItsLabelOnce) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    box->SetText(QString());
    box->setFocus();
    QAccessibleInterface* focused = QAccessible::queryAccessibleInterface(box);
    ASSERT_NE(focused, nullptr);
    QStringList names;
    for (QAccessibleInterface* part = focused; part != nullptr; part = part->focusChild()) {
        names << part->text(QAccessible::Name);
        if (part->focusChild() == part)
            break;
    }
    EXPECT_EQ(names.count(QStringLiteral("نام خانوادگي")), 1) << names.join(u'|').toStdString();
    EXPECT_EQ(names.front(), QStringLiteral("نام خانوادگي"));
}

// The same keys, heard on the accessibility bus itself: each entry the keys reach comes as an
// object gaining the focus, by its name, as Orca takes it and says it.
TEST_F(ScreenReader, TheAccessibilityBusCarriesTheEntryAtEachKey) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    ASSERT_TRUE(QTest::qWaitFor([] { return QAccessible::isActive(); })) << "the bridge is off";
    BusListener listener;
    ASSERT_TRUE(listener.Registered());
    // The program hears of the listener through the registry: once the focus moving between the
    // boxes is heard, it is told of every focus.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        (stock->hasFocus() ? static_cast<QWidget*>(box) : stock)->setFocus();
        return QTest::qWaitFor([&] { return listener.Heard() > 0; }, 200);
    }));
    // The box takes the focus last; the bus keeps each sender's order, so once that is heard,
    // nothing of before is still on its way.
    stock->setFocus();
    listener.Forget();
    box->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.Heard() > 0; }));
    listener.Forget();

    QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up})
        QTest::keyClick(box->view(), key);
    // The list itself too (by the box's name), as it takes the focus from the box.
    const QString list = QStringLiteral("نام خانوادگي");
    const QStringList entries = {Entries[0], Entries[1], Entries[2], Entries[1]};
    EXPECT_TRUE(QTest::qWaitFor([&] { return listener.Heard() >= entries.size() + 1; }));
    box->hidePopup();
    QStringList focused = listener.Focused();
    EXPECT_TRUE(focused.contains(list)) << focused.join(u'|').toStdString();
    focused.removeAll(list);
    EXPECT_EQ(focused.mid(0, entries.size()), entries) << focused.join(u'|').toStdString();
}

} // namespace

#include "ScreenReaderTest.moc"
