// The box table of the command start and the registry of box makers.

#include "app/optionboxes.h"

#include <map>

#include "app/commandids.h"
#include "app/commandoptionbox.h"

namespace {

// An initializer_list does not own its numbers. They last as long as kBoxRows because its braces
// initialise the rows directly; a row given a list from a local would be left dangling.
struct BoxRow {
  std::initializer_list<std::uint16_t> ids;
  OptionBoxTemplate box;
};

// Ids stand here in folded form, since the lookup folds before it compares, and the first matching
// row wins, so an id belongs in one row only. A row with the same number twice, such as 8062, uses
// one template for both forms. Two classes may also share templates, as CTextDialog and
// CTextArcDialog do.
const BoxRow kBoxRows[] = {
    {{10018}, {"CArrowDialog", 8032, 8225}},
    {{10026, 10028}, {"CCurveDialog", 8010, 8231}},
    {{10030, 10074, 10075, 10468, 10474, 10487}, {"CCircleDialog", 8008, 8207}},
    {{10043, 10168, 10170, 10185, 10412, 10471, 57637}, {"CMergeOptionDialog", 8062, 8062}},
    {{10062, 10064, 10652}, {"CSphereDialog", 8011, 8208}},
    {{10065, 10067, 10653, 10654, 10655}, {"CCylinderConeDialog", 8076, 8237}},
    {{10068, 10076, 10219, 10220, 10469, 10476, 10600, 10602}, {"CArcDialog", 8009, 8224}},
    {{10077, 10078}, {"CPolygonDialog", 8007, 8219}},
    {{10079}, {"CWallDialog", 8012, 8253}},
    {{10110, 10113, 10114}, {"CTextDialog", 8030, 8206}},
    {{10120, 10444}, {"CDimensionDialog", 8120, 8209}},
    {{10121, 10432, 10433, 10434, 10440, 10443, 10449, 10456}, {"CDimensionArcDialog", 8031, 8210}},
    {{10134, 10135}, {"CSweepDialog", 8028, 8245}},
    {{10151}, {"CExtrudeDialog", 8036, 8238}},
    {{10155, 10156}, {"CTrimDialog", 8044, 8249}},
    {{10161}, {"C2DBoxDialog", 8021, 8221}},
    {{10171}, {"CRotateDialog", 8043, 8234}},
    {{10178}, {"CHammerDialog", 8056, 8242}},
    {{10192}, {"CScaleDialog", 8045, 8235}},
    {{10193}, {"CSelectionZoomDialog", 8082, 8243}},
    {{10194}, {"CMirrorDialog", 8046, 8232}},
    {{10195}, {"CJoinDialog", 8047, 8215}},
    {{10196}, {"CStretchDialog", 8049, 8246}},
    {{10202}, {"CCircleTangentDialog", 8052, 8229}},
    {{10203, 10305, 10312, 10313, 10328, 10480, 10481, 10482, 10522}, {"CApplyToSelectionDialog", 8063, 8244}},
    {{10204}, {"CDrawPerpendicularDialog", 8054, 8218}},
    {{10205}, {"CSurfacePatchDialog", 8053, 8217}},
    {{10209}, {"CLoadImageOptionDialog", 8201, 8201}},
    {{10229, 10329}, {"CZoomDialog", 8006, 8254}},
    {{10301}, {"CSetViewDialog", 8088, 8088}},
    {{10323}, {"CPerpendicularPlaneDialog", 8069, 8250}},
    {{10324}, {"CChamferDialog", 8070, 8228}},
    {{10325}, {"CFilletDialog", 8071, 8239}},
    {{10326}, {"CFilletCornerDialog", 8072, 8240}},
    {{10327}, {"CFilletEdgeDialog", 8073, 8241}},
    {{10392}, {"CArrayDialog", 8042, 8233}},
    {{10393}, {"CSurfaceConnectDialog", 8051, 8255}},
    {{10441, 10442}, {"CDimDiameterDialog", 8119, 8211}},
    {{10457}, {"CPointMarkDialog", 8114, 8256}},
    {{10460}, {"CDistanceDialog", 8115, 8216}},
    {{10462}, {"CSegmentDialog", 8116, 8220}},
    {{10472}, {"CTextArcDialog", 8030, 8206}},
    {{10473}, {"CPulloutDialog", 8117, 8213}},
    {{10483}, {"CBalloonDialog", 8118, 8226}},
    {{10539}, {"CTextBlockDialog", 8087, 8087}},
    {{10540, 10541, 10542}, {"CHatchDialog", 8128, 8214}},
    {{10603}, {"CArc6Dialog", 8160, 8223}},
    {{10605}, {"CBearingDialog", 8161, 8227}},
    {{10606}, {"CTickMarksDialog", 8163, 8248}},
    {{10607}, {"CSlantDialog", 8164, 8236}},
    {{10621, 10622}, {"CAngleLineDialog", 8167, 8222}},
    {{10657}, {"CWalkThroughDialog", 8185, 8252}},
    {{10658}, {"CRoundedBoxDialog", 8188, 8212}},
    {{10663, 10664}, {"CTexMapPickDialog", 8192, 8192}},
    {{10014, 10015, 10021, 10295, 10296, 10297}, {"CCancelOptionDialog", 8035, 8035}},
};

// Built on the first call, so a registration made during static initialisation works whatever the
// order of the source files. A static OptionBoxClassRegistration calls this in its constructor, so
// the map is finished first and outlives it. std::less<> lets a string_view be looked up without
// building a string. There is no lock, so calls from several threads need one outside.
std::map<std::string, OptionBoxMaker, std::less<>>& Makers() {
  static std::map<std::string, OptionBoxMaker, std::less<>> makers;
  return makers;
}

}  // namespace

// The result points into the constant table: it stays valid for the whole run and the caller must
// not free it.
const OptionBoxTemplate* FindOptionBoxTemplate(std::uint16_t id) {
  const std::uint16_t folded = FoldUserCommand(id);
  for (const BoxRow& row : kBoxRows)
    for (std::uint16_t rowId : row.ids)
      if (rowId == folded) return &row.box;
  return nullptr;
}

bool IsOptionBoxCommand(std::uint16_t id) { return FindOptionBoxTemplate(id) != nullptr; }

bool IsOptionBoxBuilt(std::uint16_t id) {
  const OptionBoxTemplate* box = FindOptionBoxTemplate(id);
  // Asks only whether the class has an entry and makes no box, so it can be called without side
  // effects.
  return box && Makers().contains(std::string_view(box->boxClass));
}

// The name must match the table's boxClass letter for letter. A name the table does not hold is
// stored all the same, but no command reaches it.
void RegisterOptionBoxClass(std::string_view boxClass, OptionBoxMaker maker) {
  Makers()[std::string(boxClass)] = std::move(maker);
}

// An unknown name is passed over. A maker that was replaced earlier does not come back: after two
// registrations of one class, the first removal leaves the class with none.
void UnregisterOptionBoxClass(std::string_view boxClass) {
  auto& makers = Makers();
  if (auto it = makers.find(boxClass); it != makers.end()) makers.erase(it);
}

std::unique_ptr<CCommandOptionDialog> MakeOptionBox(std::uint16_t id) {
  const OptionBoxTemplate* box = FindOptionBoxTemplate(id);
  if (!box) return nullptr;
  auto& makers = Makers();
  auto it = makers.find(std::string_view(box->boxClass));
  // An entry can hold an empty std::function, and calling that would throw std::bad_function_call;
  // it is treated like a missing maker instead.
  if (it == makers.end() || !it->second) return nullptr;
  return it->second();
}
