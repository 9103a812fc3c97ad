#pragma once
// Drawings for the native stream tests: an application with a main frame,
// a document, and builders for small drawings and for one that holds every
// entity type with materials, layers, lights and texts.

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/pointbuffer.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "support/appfixture.h"

namespace nativefixture {

inline PointRecord Pt(double x, double y, double z = 0.0, std::uint8_t flag = 0) {
  return PointRecord{x, y, z, 0.0, flag};
}

// Adds one entity through AddEntity with the current settings, then makes
// it smooth (the readers' default); the index of the new entity, or -1 when
// the document refused it.
inline std::int32_t AddEntityOf(CHALVDoc& doc, unsigned type, std::initializer_list<PointRecord> pts,
                                const std::string& text = {}) {
  std::vector<PointRecord> buffer(PointWorkBuffer::kCapacity);
  std::int32_t n = 0;
  for (const PointRecord& p : pts) buffer[static_cast<std::size_t>(n++)] = p;
  if (!doc.AddEntity(type, buffer.data(), n, text, 0)) return -1;
  const std::int32_t added = doc.GetEntityCount() - 1;
  doc.SetEntitySmooth(added, 1);
  return added;
}

inline std::int32_t AddLine(CHALVDoc& doc, double x0, double y0, double x1, double y1) {
  return AddEntityOf(doc, kEntVector, {Pt(x0, y0), Pt(x1, y1)});
}

// Keeps the first `keep` materials of the document (the built-in list is
// long; small fixtures keep one or two so their streams stay readable).
inline void KeepMaterials(CHALVDoc& doc, std::uint16_t keep) {
  while (doc.Materials().GetCount() > keep) doc.DeleteMaterial(static_cast<std::uint16_t>(doc.Materials().GetCount() - 1));
}

inline LightRecord MakeLight(bool on, float h, float v, float intensity) {
  LightRecord light{};
  light.on = on ? 1 : 0;
  light.horizontalAngle = h;
  light.verticalAngle = v;
  light.intensity = intensity;
  return light;
}

// Every light off.
inline void LightsOff(CHALVDoc& doc) {
  for (int i = 0; i < kDocLightCount; ++i) doc.SetLight(i, MakeLight(false, 0.0f, 0.0f, 0.0f));
}

// A fresh application with known settings and a document on it. The
// application's current line style is plain (type 0, scale 1, thickness 0)
// and new entities take material 0, so that they carry no attribute beyond
// the ones always written.
class NativeEnv {
 public:
  NativeEnv() {
    CHALVApp& a = app.app;
    a.m_crCurrentColor = 0x02000000;
    a.m_byLineType = 0;
    a.m_fLineScale = 1.0f;
    a.m_fLineBold = 0.0f;
    a.m_nFillWideLine = 0;
    a.m_defaultFont.faceName = "Arial";
    a.m_defaultFont.weight = 400;
    a.m_defaultFont.italic = 0;
    a.m_defaultFont.charSet = 0;
    a.m_defaultFont.pitchAndFamily = 34;
    doc.ResetDocument();
    doc.m_wMaterial = 0;
    LightsOff(doc);
  }
  testsupport::ScopedApp app;
  CHALVDoc doc;
};

// A drawing of every entity type: lines and curves of every kind, texts,
// an attribute, a hatch, an arrow, a symbol insert and a picture, a plane,
// a grid of two rows, a point mark and a linear dimension; two named
// layers, three materials (one referred to), two lights on and a texture.
inline void BuildEveryEntityDrawing(CHALVDoc& doc) {
  KeepMaterials(doc, 1);
  MaterialRecord brass{};
  brass.ambient = 30;
  brass.diffuse = 70;
  brass.contrast = 5;
  brass.specular = 90;
  brass.textureScale = 2;
  brass.textureType = 3;
  brass.red = 200;
  brass.green = 160;
  brass.blue = 40;
  brass.byte9 = 7;
  brass.byte10 = 9;
  std::strcpy(brass.name, "Brass");
  doc.AddMaterial(brass);
  MaterialRecord glass = brass;
  glass.ambient = 10;
  std::strcpy(glass.name, "Glass");
  doc.AddMaterial(glass);

  doc.SetLayerName(1, "Walls");
  doc.SetLayerName(2, "Dimensions and texts");
  doc.SetLight(0, MakeLight(true, 0.5f, 0.25f, 0.75f));
  doc.SetLight(3, MakeLight(true, 1.0f, -0.5f, 1.0f));

  AddLine(doc, 0, 0, 100, 50);
  AddEntityOf(doc, kEntEllipse, {Pt(50, 50), Pt(80, 50), Pt(50, 70)});
  AddEntityOf(doc, kEntText3D, {Pt(0, 0), Pt(20, 0), Pt(20, 5), Pt(0, 5)}, "Text in space");
  AddEntityOf(doc, kEntCurve, {Pt(0, 0), Pt(10, 20), Pt(30, 10), Pt(40, 30)});
  AddEntityOf(doc, kEntEllipseArc5, {Pt(50, 50), Pt(80, 50), Pt(50, 70), Pt(80, 50), Pt(50, 70)});
  AddEntityOf(doc, kEntEllipseArc, {Pt(50, 50), Pt(80, 50), Pt(50, 70), Pt(80, 50), Pt(50, 70)});
  AddEntityOf(doc, kEntBezier, {Pt(0, 0), Pt(10, 30), Pt(30, 30), Pt(40, 0)});
  AddEntityOf(doc, kEntBezierCurve, {Pt(0, 0), Pt(10, 30), Pt(30, 30), Pt(40, 0), Pt(50, -30), Pt(70, -30), Pt(80, 0)});
  AddEntityOf(doc, kEntText2D, {Pt(5, 5), Pt(25, 5), Pt(5, 10)}, "Plan text");
  AddEntityOf(doc, kEntAttribute, {Pt(5, 15), Pt(25, 15), Pt(5, 20)}, "PART=17");
  AddEntityOf(doc, kEntCircleArc, {Pt(10, 10), Pt(20, 10), Pt(10, 20)});
  AddEntityOf(doc, kEntHatch, {Pt(0, 0), Pt(10, 0), Pt(10, 10), Pt(0, 10), Pt(0, 0)}, "ANSI31");
  AddEntityOf(doc, kEntTextArc, {Pt(0, 0), Pt(10, 0), Pt(0, 10)}, "Arc text");
  AddEntityOf(doc, kEntArrow, {Pt(0, 0), Pt(10, 10), Pt(0, 0), Pt(1, 0)});
  AddEntityOf(doc, kEntSymbol, {Pt(0, 0), Pt(10, 0), Pt(10, 10), Pt(0, 10)}, "CHAIR.HV");
  const std::int32_t plane = AddEntityOf(doc, kEntPlane, {Pt(0, 0, 5), Pt(10, 0, 5), Pt(10, 10, 5), Pt(0, 10, 5)});
  AddEntityOf(doc, kEntGridHeader, {Pt(0, 0), Pt(0, 0)});
  AddEntityOf(doc, kEntGridRow, {Pt(0, 0, 1), Pt(10, 0, 2), Pt(20, 0, 1)});
  AddEntityOf(doc, kEntGridRow, {Pt(0, 10, 1), Pt(10, 10, 3), Pt(20, 10, 1)});
  AddEntityOf(doc, kEntPointMark, {Pt(33, 44, 1)});
  AddEntityOf(doc, 75, {Pt(0, 0), Pt(100, 0), Pt(0, 10), Pt(100, 10), Pt(0, 12), Pt(100, 12), Pt(50, 12),
                        Pt(0, 0), Pt(0, 0), Pt(0, 0), Pt(50, 12), Pt(50, 15)},
              "K dimension settings");
  AddEntityOf(doc, kEntBitmap, {Pt(0, 0), Pt(40, 0), Pt(40, 30), Pt(0, 30)}, "PHOTO.BMP");

  // Attributes beyond the defaults on a few entities.
  doc.SetEntityMaterial(plane, 1);
  EntityRecord r;
  doc.GetEntityRecord(plane, r);
  r.texture.bytes[0] = 1;
  r.texture.bytes[15] = 0xAB;
  r.smooth = 0;
  doc.PutEntityRecord(plane, r);
  doc.SetEntityLineType(0, -1);
  doc.SetEntityLineScale(0, 2.5);
  doc.SetEntityThickness(0, 1.5);
  doc.SetEntityGroup(0, 3);
  doc.SetEntitySolid(plane, 4);
  doc.SetEntityFilled(0, 1);
  doc.SetEntityLayer(0, 2);
}

}  // namespace nativefixture
