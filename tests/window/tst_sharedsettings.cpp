// The shared archive's address as the user types it into 共享记录库…: a
// password in it is never written down, and the settings stay private.
#include "support/window.h"
#include "window/archivewindow.h"

#include <QPushButton>
#include <sys/stat.h>

class TstSharedSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aPasswordIsNeverSaved();
};

void TstSharedSettings::aPasswordIsNeverSaved()
{
    TestWindow w;
    ArchiveWindow *archive = w->showArchive();
    QVERIFY(archive);
    QPushButton *server = nullptr;
    for (QPushButton *b : archive->findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("共享记录库…"))
            server = b;
    QVERIFY(server);
    // No server listens on port 1: nothing here waits on one.
    w.dialogs->texts = {"postgresql://zq:hunter2@127.0.0.1:1/zqarchive?sslmode=disable"};
    server->click();
    w->settings().sync();
    const QString ini = w.settings.filePath("zqtemp.ini");
    QFile file(ini);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    QVERIFY2(!saved.contains("hunter2") && saved.contains("postgresql://zq@127.0.0.1:1/zqarchive"), saved.constData());
    struct stat st = {};
    QCOMPARE(::stat(QFile::encodeName(ini).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0600u);
    // Told where the password belongs, and never shown back.
    QVERIFY2(w.dialogs->lastText().contains("~/.pgpass") && w.dialogs->lastText().contains("PGPASSWORD"),
        qPrintable(w.dialogs->lastText()));
    for (const auto &shown : w.dialogs->shown)
        QVERIFY2(!shown.text.contains("hunter2"), qPrintable(shown.text));
}

QTEST_MAIN(TstSharedSettings)
#include "tst_sharedsettings.moc"
