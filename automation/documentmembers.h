#pragma once
// How the drawing's member table is put together. Each group of members
// adds its entries in its own file; the table sorts them into dispatch
// order. A group's work reaches the program through its own side of the
// host (DocumentHost's group accessors).
//
//   MemberWork              what one member does, given its object
//   DocumentTableBuilder    the entries as the groups add them
//   Add...Members           the groups, one file each

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "automation/documentobject.h"

namespace automation {

using MemberWork = std::function<Reply(DocumentObject&, DocumentHost&, std::vector<Value>&, const Caller&)>;

class DocumentTableBuilder {
 public:
  // The member's dispatch id is its place in DocumentMemberOrder; a name
  // outside the order, or one added twice, is a fault of the table.
  void Add(platform::bus::Member member, MemberWork work);
  void Method(std::string name, std::vector<platform::bus::Argument> arguments, MemberWork work);
  void Property(std::string name, std::string type, bool writable, MemberWork work);

  // The entries in dispatch order.
  std::vector<std::pair<platform::bus::Member, MemberWork>> TakeInOrder();

 private:
  std::map<int, std::pair<platform::bus::Member, MemberWork>> byId_;
};

// A short result of a member that changes something: kResultFailed while
// the program takes no changes.
template <typename Change>
Reply Changing(const DocumentHost& host, Change change) {
  return Reply::Of({host.TakesChanges() ? static_cast<std::int16_t>(change()) : kResultFailed});
}

// The answer of a member whose group the host does not serve.
Reply GroupNotServed();

// The groups of members.
void AddCommandMembers(DocumentTableBuilder& table);   // documentobject.cpp: Command, the command methods
void AddInputMembers(DocumentTableBuilder& table);     // documentinput.cpp: points, selection, measurement
void AddSettingMembers(DocumentTableBuilder& table);   // documentsettings.cpp: properties, print and options
void AddEntityMembers(DocumentTableBuilder& table);    // documententities.cpp: helper objects, entities
void AddWindowMembers(DocumentTableBuilder& table);    // documentwindows.cpp: windows, bars, menus

}  // namespace automation
