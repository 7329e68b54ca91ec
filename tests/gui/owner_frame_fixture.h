#pragma once
// A fixture with a shown frame to own the windows a test opens.

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "gui/gui_test_support.h"

class BKOwnerFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pOwner = new wxFrame(nullptr, wxID_ANY, L"owner", wxPoint(100, 80), wxSize(400, 300));
    m_pOwner->Show();
    BKGuiTest::Pump();
  }
  void TearDown() override {
    m_pOwner->Destroy();
    BKGuiTest::Pump();
  }
  wxFrame* m_pOwner = nullptr;
};
