#pragma once

#include "db/Value.h"
#include "support/RecordingDialogService.h"
#include "support/TempFolder.h"
#include "vcl/TApplication.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

using Rows = QList<QList<db::Value>>;

// The unit selection window shown beside the main window and the report window, over fresh
// tables in a folder of its own, every box recorded. The selection starts empty.
class SelectionWindow : public ::testing::Test {
protected:
    SelectionWindow();
    ~SelectionWindow() override;

    // Students as (code, fname, lname, entered, nidnumber); courses as (code, name, vahed).
    static void Students(const Rows& rows);
    static void Courses(const Rows& rows);

    // Makes the selection hold these codes as accepted courses, without lines or total.
    static void Choose(const std::vector<std::int32_t>& codes);
    // The filled slots, and a check that every slot above them is empty.
    static std::vector<std::int32_t> Chosen();
    // The operator's add: the course name typed, the add button clicked.
    static void Add(const QString& course);
    // The rows of the selection table file, as (stcode, bcode).
    static Rows Stored();

    testsupport::TempFolder folder;
    testsupport::RecordingDialogService boxes;
    vcl::TApplication application;
};

// The operator's click on a control, through the window layer's dispatch.
void Press(QWidget* control);
