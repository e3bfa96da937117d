#pragma once

#include <cstdint>
#include <map>

#include <vtkFollower.h>
#include <vtkSmartPointer.h>

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"

class OcclusalInterferenceObject;

// The occlusal contacts toggle: keeps the mouth's contact depths current while
// teeth move (also while closed, when the teeth profile or dental arch block
// shows them), colours the visible jaw and labels the selected tooth's depth.
class MOLVRALIB_API OcclusalInterferenceFB : public AbstractFunctionBlock {
 public:
  OcclusalInterferenceFB();
  ~OcclusalInterferenceFB() override;

  void OnTeethMove(const std::vector<ToothID>& teeth) override;
  void OnArchVisible(const ArchType& arch) override;
  void OnPullOutTooth(const ToothID& id) override;
  void OnUnPullOutTooth(const ToothID& id) override;
  void OnToothSelect(const ToothID& id) override;
  void OnCancelToothSelect() override;

 protected:
  void OnFBInit() override;
  void OnFBExit() override;

 public:
  void OnFBOpen() override;
  void OnFBClose() override;

  // A full update, put off (flag set) while a plan shows both jaws and no
  // block that shows contacts is open.
  void UpdateOcclusionCollision();
  // Colours (or uncolours) every tooth of the jaw; extracted teeth never.
  void SetArchVisible(ArchType arch, bool show);
  void SetVisible(ToothID id, bool show);
  // The depth label at the tooth: its magnitude cut to one decimal, none above -0.1.
  void ShowSingleOcclusalValue(ToothID id, double depth);
  void HideSingleOcclusalValue();
  void SetIsUpdate(bool on) { m_needsUpdate = on; }
  bool GetIsUpdate() const { return m_needsUpdate; }
  void CalToothOcclusal(ToothID id, bool unused);
  void CalcPointsDeepthInfo(int key, std::map<int, std::map<ToothID, std::map<std::int64_t, double>>>& info);
  vtkFollower* GetLabel() const { return m_label; }

 private:
  OcclusalInterferenceObject* Contacts() const;
  bool IsBlockOpen(FunctionBlockType type) const;
  void RefreshSelectedLabel();

  OcclusalInterferenceObject* m_object = nullptr;
  bool m_needsUpdate = false;
  vtkSmartPointer<vtkFollower> m_label;
};

MOLVRA_REGISTER_FUNCTION_BLOCK(OcclusalInterferenceFB)
