// Every picture the case list names comes from the resources, also in the
// ":images/..." spelling some of its widgets use.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QString>

// Two checks run on each path: QFile::exists() asks whether the resource is registered, and QImage
// shows that it also decodes, which for the .svg files needs Qt's SVG image plugin at run time. A
// picture that is missing fails both, while one that is present but unreadable fails only the
// second.
TEST(CaseListImages, EveryNamedPictureResolves) {
  // The spelling of each entry is part of the test. Three entries have no slash after the colon,
  // and changing them to match the others would drop the check that this form resolves as well.
  const char* const names[] = {":/images/btnMyCase_normal.svg",
                               ":/images/btnMyCase_checked.svg",
                               ":/images/btnAuxiliaryCase_normal.svg",
                               ":/images/btnAuxiliaryCase_checked.svg",
                               ":/images/btnHandlingCase_normal.svg",
                               ":/images/btnHandlingCase_checked.svg",
                               ":/images/btnFinishedCase_normal.svg",
                               ":/images/btnFinishedCase_checked.svg",
                               ":/images/btnAddCase_normal.svg",
                               ":images/btnAddCase_hover.svg",
                               ":/images/btnAddCase_press.svg",
                               ":/images/btnSearch.svg",
                               ":/images/imagePatientViewHeaderArrowUp_normal.svg",
                               ":images/imagePatientViewHeaderArrowDown_normal.svg",
                               ":/images/imagePatientViewHeaderArrowUp_active.svg",
                               ":/images/imagePatientViewHeaderArrowDown_active.svg",
                               ":/images/imageCaseStateFilter_normal.svg",
                               ":images/imageCaseStateFilter_hover.svg",
                               ":/images/imageCaseStateFilterActive_normal.svg",
                               ":/images/imageCaseStateFilterActive_hover.svg",
                               ":/images/patientLogo.png",
                               ":/images/imageCompany.png",
                               ":/images/imagePatientListBackground.png",
                               ":/images/homeBtn.png",
                               ":/images/btnCloseBule_normal.svg",
                               ":/images/btnCloseBule_hover.svg",
                               ":/images/btnCloseBule_press.svg"};
  // EXPECT rather than ASSERT keeps the loop going, so one run reports all names that do not
  // resolve.
  for (const char* name : names) {
    EXPECT_TRUE(QFile::exists(name)) << name;
    EXPECT_FALSE(QImage(name).isNull()) << name;
  }
}
