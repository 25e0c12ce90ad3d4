// The wizard dialog: three pages that pick the components directory and the
// system directory, then copy the package files from the one into the other.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/stringlist.h"
#include "controls/button.h"
#include "controls/dirlistbox.h"
#include "controls/drivecombobox.h"
#include "controls/form.h"
#include "controls/label.h"
#include "controls/pagecontrol.h"
#include "wizard/runreport.h"

class TForm1 : public TForm {
 public:
  TForm1();

  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TPageControl* PageControl1 = nullptr;
  TTabSheet* TabSheet1 = nullptr;
  TTabSheet* TabSheet2 = nullptr;
  TDriveComboBox* DriveComboBox1 = nullptr;
  TDirectoryListBox* DirectoryListBox1 = nullptr;
  TLabel* Label3 = nullptr;
  TButton* Button3 = nullptr;
  TTabSheet* TabSheet3 = nullptr;
  TButton* Button4 = nullptr;
  TButton* Button5 = nullptr;
  TButton* Button11 = nullptr;
  TLabel* Label5 = nullptr;
  TDriveComboBox* DriveComboBox2 = nullptr;
  TDirectoryListBox* DirectoryListBox2 = nullptr;
  TLabel* Label4 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TButton* Button6 = nullptr;
  TButton* Button7 = nullptr;

  void Button4Click(TObject* Sender);
  void Button5Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  void Button11Click(TObject* Sender);
  void FormActivate(TObject* Sender);
  void Button1Click(TObject* Sender);

 private:
  std::string SearchMask;
  std::unique_ptr<TStringList> PackageList;
  void ScanFolder(const std::string& folder);
  // `path` is the entry's full path; its name starts at `nameStart`.
  void VisitEntry(const std::string& path, size_t nameStart, DWORD attributes);

  void SwitchPage(TTabSheet* target);
  void CopyPackages();
  void TryAgain(std::vector<CopyFailure> held);
  void OfferToIdes();
  void EndRun();

  std::string ownFileName_;
  RunReport report_;
};

extern TForm1* Form1;
