#include "vcl/Translations.h"

#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace vcl {

namespace {
// Marks the translator as ours, so that a second Initialize in the same process loads nothing.
const QString kTranslatorName = QStringLiteral("vclQtPersianCatalogue");
} // namespace

QString Translations::CatalogueFile() {
    return QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        .filePath(QStringLiteral("qtbase_fa.qm"));
}

bool Translations::Install() {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr)
        return false;
    if (application->findChild<QTranslator*>(kTranslatorName, Qt::FindDirectChildrenOnly))
        return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(CatalogueFile()))
        return false;
    translator->setObjectName(kTranslatorName);
    const Qt::LayoutDirection direction = QGuiApplication::layoutDirection();
    // The application owns the translator from here on and removes it when it goes.
    translator->setParent(application);
    QCoreApplication::installTranslator(translator.release());
    QGuiApplication::setLayoutDirection(direction);
    return true;
}

} // namespace vcl
