#pragma once

#include "reports/ProjectDefinition.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QXmlStreamReader>

namespace reports {

// Reads a report project file (XML, format in docs/report-format.md). The reader is strict: an
// element or attribute it does not know, a value it cannot read or a placeholder it does not
// know raises core::Exception naming the file, the line and the column. It reads nothing but the
// given bytes: no document type, no entity and no other file.
class ProjectReader {
public:
    static ProjectDefinition ReadFile(const QString& path);
    static ProjectDefinition Parse(const QByteArray& xml, const QString& path);

private:
    ProjectReader(const QByteArray& xml, QString path);

    ProjectDefinition Project();
    ReportDefinition Report();
    void ReadPage(ReportDefinition& report);
    void ReadFont(ReportDefinition& report);
    // The font attributes of the element being read, over the values the font has already.
    void ReadFontAttributes(FontSpec& font);
    void ReadData(ReportDefinition& report);
    void ReadGroup(ReportDefinition& report);
    Band ReadBand(ReportDefinition& report, std::initializer_list<const char*> attributes = {});
    ReportItem ReadItem(ReportDefinition& report, const Band& band);
    void Check(const ReportDefinition& report);

    void Allow(const QList<const char*>& names);
    QString Text(const char* name, const QString& fallback = {}) const;
    QString Required(const char* name);
    double Number(const char* name, double fallback, double lowest = 0.0);
    double RequiredNumber(const char* name, double lowest = 0.0);
    bool Flag(const char* name, bool fallback);
    QColor Color(const char* name, const QColor& fallback);
    template <typename T>
    T Choice(const char* name, std::initializer_list<std::pair<const char*, T>> choices,
             T fallback);
    void SkipElement();
    [[noreturn]] void Fail(const QString& message) const;
    [[noreturn]] void Fail(const QString& message, qint64 line, qint64 column) const;

    QXmlStreamReader xml_;
    QString path_;
};

} // namespace reports
