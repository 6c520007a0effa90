#include "app/Project1.h"

#include "app/DatabaseSetting.h"
#include "app/Unit1.h"
#include "catalogue/Unit2.h"
#include "catalogue/Unit3.h"
#include "data/StudentLookup.h"
#include "db/choice/Database.h"
#include "report/Unit5.h"
#include "selection/Unit4.h"
#include "vcl/TApplication.h"

#include <QGuiApplication>
#include <QIcon>

int RunProject1(const StartupOptions& options) {
    // Made before the application, so that it goes after every window and table component.
    struct StorageChoice {
        ~StorageChoice() { db::Database::UseFiles(); }
    } storageChoice;
    vcl::TApplication application;
    // Docks and task switchers match the windows to the menu entry by the desktop file name and
    // show its name; every window, boxes included, carries the entry's icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("unitselection"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/unitselection/unitselection.svg")));
    if (options.dialogs != nullptr)
        application.UseDialogs(*options.dialogs);
    if (!options.exeName.isEmpty())
        application.SetExeName(options.exeName);

    return application.RunMain([&application, &options] {
        QString database = options.database;
        QString timeout = options.timeout;
        if (!options.settingFile.isEmpty()) {
            const QString setting = DatabaseSetting::Read(options.settingFile);
            if (database.isEmpty())
                database = DatabaseSetting::UrlIn(setting);
            if (timeout.isEmpty())
                timeout = DatabaseSetting::TimeoutIn(setting);
        }
        // A refused URL, like a server that cannot be reached, ends the start-up in its box.
        if (database.isEmpty())
            db::Database::UseFiles();
        else
            db::Database::UseServer(database, DatabaseSetting::DeadlineOf(timeout));
        application.Initialize();
        data::StudentLookup::DeclareLookups();
        application.CreateForm(Form1);
        application.CreateForm(Form2);
        application.CreateForm(Form3);
        application.CreateForm(Form4);
        application.CreateForm(Form5);
        application.Run();
    });
    // Leaving the scope destroys every window with its table components.
}
