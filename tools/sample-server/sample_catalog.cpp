/*
 * Grows the category tree of one site out of a built-in table of names and keywords. BuildCatalog
 * runs a CatalogBuilder, which turns each table row into a top category through Top; that parses
 * the row's subs text and calls Sub for the table's own subcategories and Extra for the additional
 * ones a larger size asks for. Ids come from one counter and random numbers from one generator,
 * both shared by the whole build, so the order of these calls shapes the result. A finished
 * catalog is searched and counted by plain recursion.
 */
#include "sample_catalog.h"

#include <cctype>
#include <iterator>

namespace bidmoor::sample {

namespace {

// One top-level category; 31 of them, so that both sites' category lines and the seven loading
// tasks fill the main window's progress range of 69 steps exactly. `subs` lists
// "Name=keyword,keyword>Child,Child" entries separated by ";"; an empty keyword part means the
// category has no known keywords.
struct TopSeed {
    // Shown on the USA site, and on the UK site too when ukName is null. The address segment is
    // built from whichever name was chosen.
    const char* usName;
    const char* ukName; // nullptr: as in the USA
    const char* keywords;
    const char* modifiers; // words that make keywords for the deeper categories
    // A semicolon inside a name, or a comma inside a keyword or child name, would split it in two,
    // as the parser knows no escape.
    const char* subs;
};

constexpr TopSeed kTops[] = {
    {"Antiques", nullptr, "antique,victorian,antique clock,georgian silver",
     "victorian,georgian,antique,edwardian",
     "Antiquities=roman coin,egyptian amulet,greek pottery;"
     "Architectural & Garden=door knocker,cast iron,garden urn,stained glass;"
     "Asian Antiques=chinese vase,japanese netsuke,jade carving>Chinese,Japanese,Korean;"
     "Furniture=victorian chair,oak table,pine dresser,chest of drawers>Chairs,Tables,Cabinets;"
     "Maps & Atlases=old map,county map,atlas;"
     "Silver=silver spoon,sterling tea set,hallmarked silver>Sterling,Silver Plate;"
     "Clocks=mantel clock,carriage clock,longcase clock"},
    {"Art", nullptr, "oil painting,print,watercolour,signed print",
     "original,signed,framed,limited",
     "Paintings=oil painting,acrylic painting,landscape painting>Oil,Acrylic,Watercolor;"
     "Prints=lithograph,etching,giclee print;"
     "Photographic Images=black and white photo,vintage photograph;"
     "Sculptures=bronze sculpture,wood carving,marble bust;"
     "Posters=movie poster,travel poster,art deco poster;"
     "Folk Art="},
    {"Baby", nullptr, "pram,baby clothes,car seat,cot", "baby,newborn,toddler,nursery",
     "Baby Clothing=baby girl clothes,baby boy clothes,romper>Girls,Boys;"
     "Car Seats=car seat,booster seat,isofix;"
     "Strollers=pram,pushchair,travel system;"
     "Nursery Furniture=cot,changing table,baby monitor;"
     "Feeding=breast pump,bottle warmer,high chair"},
    {"Books", nullptr, "harry potter,first edition,cookbook,signed book",
     "first edition,signed,rare,hardback",
     "Antiquarian & Collectible=first edition,leather bound,antique book>Fine Bindings,Signed;"
     "Children's Books=harry potter,roald dahl,picture book;"
     "Fiction Books=stephen king,agatha christie,crime novel;"
     "Nonfiction Books=biography,history book,cookbook;"
     "Textbooks & Education=textbook,study guide,sat prep;"
     "Audiobooks=audiobook,audio cd,books on tape;"
     "Magazines=national geographic,vogue,comic"},
    {"Business & Industrial", nullptr, "forklift,generator,pallet racking",
     "industrial,commercial,heavy duty,used",
     "Construction=excavator,mini digger,scaffolding;"
     "Office Equipment=photocopier,office chair,shredder>Copiers,Furniture;"
     "Restaurant & Catering=commercial fridge,deep fryer,espresso machine;"
     "Healthcare & Lab=microscope,dental chair,stethoscope;"
     "Agriculture=tractor,hay bale,chainsaw"},
    {"Cameras & Photo", nullptr, "digital camera,canon,nikon,lens",
     "digital,35mm,vintage,professional",
     "Digital Cameras=canon powershot,nikon coolpix,sony cybershot>Point & Shoot,Digital SLR;"
     "Film Cameras=leica,polaroid,35mm camera;"
     "Lenses & Filters=zoom lens,wide angle lens,uv filter;"
     "Camcorders=mini dv camcorder,hd camcorder,sony handycam;"
     "Flashes & Accessories=flash gun,tripod,camera bag;"
     "Vintage Cameras=box camera,rangefinder,folding camera"},
    {"Cell Phones & PDAs", "Mobile & Home Phones", "nokia,motorola razr,blackberry,sim free",
     "unlocked,sim free,new,boxed",
     "Cell Phones=motorola razr,nokia 6230,sony ericsson>Unlocked,Pay As You Go;"
     "PDAs & Pocket PCs=palm pilot,ipaq,pocket pc;"
     "Accessories=phone charger,bluetooth headset,phone case;"
     "Home Phones=cordless phone,answering machine,dect phone;"
     "Prepaid Cards="},
    {"Clothing, Shoes & Accessories", "Clothes, Shoes & Accessories",
     "dress,handbag,jeans,ugg boots", "designer,vintage,new,womens",
     "Women's Clothing=dress,coat,designer jeans>Dresses,Coats,Tops;"
     "Men's Clothing=suit,leather jacket,levis>Suits,Jackets;"
     "Women's Shoes=ugg boots,high heels,sandals;"
     "Men's Shoes=trainers,loafers,work boots;"
     "Handbags=designer handbag,clutch bag,leather purse;"
     "Vintage Clothing=1950s dress,retro shirt,vintage kimono"},
    {"Coins", nullptr, "morgan dollar,gold sovereign,proof set,silver coin",
     "silver,gold,proof,uncirculated",
     "US Coins=morgan dollar,buffalo nickel,walking liberty>Dollars,Cents;"
     "World Coins=gold sovereign,krugerrand,euro coin;"
     "Ancient Coins=roman denarius,greek drachm,byzantine;"
     "Bullion=silver bullion,gold bar,silver eagle;"
     "Paper Money=banknote,confederate note,silver certificate"},
    {"Collectibles", "Collectables", "beanie babies,pez,zippo,hummel",
     "vintage,rare,boxed,limited edition",
     "Advertising=coca cola,tin sign,enamel sign;"
     "Animals=horse figurine,cat figurine,owl;"
     "Disneyana=mickey mouse,disney pin,snow globe;"
     "Kitchen & Home=salt & pepper shakers,cookie jar,pyrex bowl>Kitchenware,Cookie Jars;"
     "Militaria=war medal,military badge,helmet>WWI,WWII;"
     "Tobacciana=zippo,pipe,cigarette case;"
     "Pez=pez dispenser,pez lot"},
    {"Computers", "Computing", "laptop,ipod,memory,hard drive", "laptop,desktop,usb,wireless",
     "Laptops=dell laptop,ibm thinkpad,apple powerbook>Apple,PC;"
     "Desktop PCs=dell desktop,imac,gaming pc;"
     "Components=ram,graphics card,motherboard,cpu>Memory,Processors,Video Cards;"
     "Monitors=lcd monitor,tft screen,crt monitor;"
     "Printers=laser printer,ink cartridge,inkjet printer;"
     "Networking=wireless router,network switch,modem;"
     "Software=windows xp,photoshop,office"},
    {"Consumer Electronics", nullptr, "ipod,plasma tv,dvd player,mp3 player",
     "portable,digital,wireless,hd",
     "MP3 Players=ipod nano,ipod mini,creative zen>Apple iPod,Other Players;"
     "Television=plasma tv,lcd tv,projector;"
     "Home Audio=amplifier,speakers,turntable;"
     "Car Electronics=sat nav,car stereo,subwoofer;"
     "Gadgets=digital photo frame,radio,walkie talkie"},
    {"Crafts", nullptr, "yarn,beads,scrapbooking,rubber stamps", "craft,handmade,kit,lot",
     "Beads & Jewelry Making=seed beads,swarovski crystals,findings;"
     "Needlecrafts & Yarn=yarn,cross stitch kit,knitting needles>Knitting,Cross Stitch;"
     "Scrapbooking=scrapbook paper,die cuts,stickers;"
     "Sewing=sewing machine,fabric,sewing pattern;"
     "Painting & Drawing=acrylic paint,oil paint,sketch book"},
    {"Dolls & Bears", nullptr, "barbie,steiff,teddy bear,porcelain doll",
     "vintage,collectible,boxed,artist",
     "Bears=steiff,teddy bear,boyds bear>Steiff,Artist Bears;"
     "Dolls=barbie,madame alexander,porcelain doll>Barbie,Porcelain;"
     "Dollhouse Miniatures=dolls house,miniature furniture,dollhouse kit;"
     "Paper Dolls="},
    {"DVDs & Movies", "DVD, Film & TV", "dvd,box set,star wars,region 1",
     "dvd,box set,vhs,widescreen",
     "DVD=box set,star wars dvd,tv series>TV Box Sets,Films;"
     "VHS=vhs tape,disney vhs,sealed vhs;"
     "Laserdisc=laserdisc,laserdisc player;"
     "Film Memorabilia=film poster,lobby card,press kit"},
    {"Entertainment Memorabilia", nullptr, "autograph,movie prop,signed photo",
     "signed,original,rare,authentic",
     "Autographs=signed photo,autograph,signed programme;"
     "Movie Memorabilia=movie prop,screen used,costume;"
     "Music Memorabilia=beatles,elvis,tour poster;"
     "Television Memorabilia=doctor who,star trek,script"},
    {"Health & Beauty", nullptr, "perfume,hair straighteners,makeup", "new,boxed,travel,organic",
     "Fragrances=perfume,chanel no 5,aftershave;"
     "Hair Care=ghd,hair straighteners,hair dryer;"
     "Makeup=mac lipstick,eyeshadow,foundation;"
     "Vitamins=multivitamin,fish oil,protein powder"},
    {"Home & Garden", nullptr, "sofa,lawn mower,bedding,power tools", "garden,kitchen,outdoor,home",
     "Furniture=sofa,leather sofa,dining table>Sofas,Beds,Tables;"
     "Kitchen=kitchenaid,le creuset,knife set;"
     "Garden=lawn mower,garden furniture,greenhouse>Plants & Seeds,Garden Tools;"
     "Tools=power drill,router,dewalt;"
     "Bedding=duvet,egyptian cotton sheets,pillows;"
     "Lighting=chandelier,table lamp,tiffany lamp"},
    {"Jewelry & Watches", "Jewellery & Watches", "rolex,diamond ring,pandora,tiffany",
     "gold,silver,diamond,vintage",
     "Watches=rolex,omega,seiko,fossil>Men's Watches,Women's Watches;"
     "Fine Jewelry=diamond ring,gold chain,sapphire ring>Rings,Necklaces,Earrings;"
     "Fashion Jewelry=charm bracelet,costume jewelry,brooch;"
     "Vintage & Antique=art deco ring,victorian brooch,cameo;"
     "Loose Gemstones=loose diamond,tanzanite,opal"},
    {"Music", nullptr, "vinyl,beatles,cd,records", "vinyl,lp,cd,rare",
     "CDs=cd album,cd lot,greatest hits;"
     "Records=vinyl lp,beatles lp,12 inch single>LPs,Singles;"
     "Cassettes=cassette tape,walkman;"
     "Sheet Music=sheet music,piano music,song book"},
    {"Musical Instruments", nullptr, "guitar,fender,piano,drum kit",
     "electric,acoustic,vintage,used",
     "Guitar=fender stratocaster,gibson les paul,acoustic guitar>Electric,Acoustic,Bass;"
     "Keyboard & Piano=digital piano,synthesizer,yamaha keyboard;"
     "Percussion=drum kit,cymbals,snare drum;"
     "Brass=trumpet,trombone,french horn;"
     "Woodwind=saxophone,clarinet,flute;"
     "Pro Audio=mixer,microphone,pa system"},
    {"Pottery & Glass", "Pottery, Porcelain & Glass",
     "moorcroft,clarice cliff,carnival glass,royal doulton",
     "vintage,antique,art deco,hand painted",
     "Pottery & China=royal doulton,wedgwood,moorcroft,clarice cliff>China & Dinnerware,Art "
     "Pottery;"
     "Glass=carnival glass,depression glass,murano>Art Glass,Depression Glass;"
     "Porcelain=meissen,royal worcester,limoges;"
     "Salt & Pepper Shakers=salt & pepper,novelty cruet"},
    {"Real Estate", "Property", "land,holiday home,timeshare", "freehold,rural,waterfront,plot",
     "Land=building plot,acreage,farm land;"
     "Timeshares=timeshare,holiday ownership;"
     "Residential=house,apartment,cottage;"
     "Commercial="},
    {"Sporting Goods", nullptr, "golf clubs,fishing,bike,treadmill", "golf,fishing,cycling,fitness",
     "Golf=golf clubs,callaway driver,ping irons>Clubs,Balls,Bags;"
     "Fishing=fishing rod,fly reel,carp fishing;"
     "Cycling=mountain bike,road bike,bike helmet;"
     "Exercise & Fitness=treadmill,exercise bike,dumbbells;"
     "Camping & Hiking=tent,sleeping bag,rucksack;"
     "Water Sports=wetsuit,surfboard,kayak"},
    {"Sports Mem, Cards & Fan Shop", "Sports Memorabilia", "football shirt,rookie card,signed ball",
     "signed,match worn,rookie,vintage",
     "Cards=rookie card,topps,upper deck>Baseball,Football,Basketball;"
     "Autographs=signed football,signed shirt,signed photo;"
     "Fan Apparel=replica shirt,jersey,scarf;"
     "Programs=match programme,ticket stub"},
    {"Stamps", nullptr, "penny black,first day cover,stamp album", "mint,used,first day,rare",
     "Great Britain=penny black,penny red,machin>Victorian,QEII;"
     "United States=inverted jenny,duck stamp,plate block;"
     "Worldwide=stamp album,mixed lot,commonwealth;"
     "Topical Stamps=space stamps,bird stamps,ship stamps"},
    {"Tickets", "Events Tickets", "concert tickets,football tickets,theatre tickets",
     "front row,vip,pair,seated",
     "Concert Tickets=concert tickets,u2 tickets,rolling stones;"
     "Sporting Event Tickets=football tickets,cup final,wimbledon;"
     "Theater Tickets=theatre tickets,musical,west end;"
     "Experiences="},
    {"Toys & Hobbies", "Toys & Games", "lego,hot wheels,thomas,model railway",
     "vintage,boxed,diecast,new",
     "Building Toys=lego,lego star wars,meccano>LEGO,Meccano;"
     "Diecast & Toy Vehicles=hot wheels,matchbox,corgi;"
     "Action Figures=star wars figure,transformers,he-man;"
     "Model Railroads & Trains=hornby,bachmann,n gauge>OO Gauge,N Gauge;"
     "Radio Control=rc car,rc helicopter,nitro;"
     "Games=board game,monopoly,trivial pursuit"},
    {"Travel", nullptr, "luggage,holiday,cruise,suitcase", "travel,holiday,luggage,cruise",
     "Luggage=suitcase,samsonite,carry on;"
     "Vacation Packages=holiday,cruise,city break;"
     "Travel Accessories=travel adaptor,money belt,neck pillow;"
     "Airline="},
    {"Video Games", nullptr, "ps2,xbox,nintendo ds,game boy", "ps2,xbox,nintendo,retro",
     "Games=ps2 games,xbox games,gamecube games>PlayStation 2,Xbox,GameCube;"
     "Systems=playstation 2,xbox 360,nintendo ds,psp;"
     "Accessories=memory card,controller,steering wheel;"
     "Vintage Games=atari,sega mega drive,snes"},
    {"Everything Else", nullptr, "wholesale lot,job lot,gift", "assorted,mixed,joblot,wholesale",
     "Wholesale Lots=job lot,wholesale lot,clearance;"
     "Gifts=gift basket,personalised gift,novelty gift;"
     "Weird Stuff=haunted,meteorite,fossil;"
     "Test Auctions="},
};

// Words that make further subcategories when the size asks for more than the table holds.
constexpr const char* kQualifiers[] = {
    "Vintage",   "Modern",   "Rare",    "Handmade",     "Limited Edition", "Signed",
    "Boxed",     "Mixed",    "Classic", "Collector",    "Designer",        "Retro",
    "Original",  "Imported", "Antique", "Contemporary", "Miniature",       "Deluxe",
    "Wholesale", "Custom",   "Budget",  "Professional", "Novelty",         "Traditional",
};

// Cuts text at each occurrence of at. Empty text gives no parts at all, not one empty part, which
// is how "Folk Art=" ends up without keywords. Elsewhere empty parts are kept: "a," gives "a" and
// "". The parts point into text, so it must outlive them.
std::vector<std::string_view> Split(std::string_view text, char at) {
    std::vector<std::string_view> parts;
    if (text.empty()) {
        return parts;
    }
    for (;;) {
        const auto end = text.find(at);
        parts.push_back(text.substr(0, end));
        if (end == std::string_view::npos) {
            return parts;
        }
        text.remove_prefix(end + 1);
    }
}

// Copies the views into strings of their own. The iterator pair is needed because a string_view
// does not convert to a string implicitly.
std::vector<std::string> Strings(const std::vector<std::string_view>& views) {
    return {views.begin(), views.end()};
}

std::string LowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // tolower is undefined for most negative values, and a plain char can be negative.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

struct SubSeed {
    std::string name;
    std::vector<std::string> keywords;
    std::vector<std::string> children;
};

// For "Silver=silver spoon,sterling tea set,hallmarked silver>Sterling,Silver Plate" the name is
// Silver, the keywords are the three between the signs and the children are Sterling and Silver
// Plate. An entry without "=" is a name alone.
std::vector<SubSeed> ParseSubs(std::string_view text) {
    std::vector<SubSeed> subs;
    for (std::string_view entry : Split(text, ';')) {
        SubSeed sub;
        const auto equals = entry.find('=');
        sub.name = std::string(entry.substr(0, equals));
        std::string_view rest = equals == std::string_view::npos ? "" : entry.substr(equals + 1);
        const auto arrow = rest.find('>');
        // The children are cut off first; otherwise the last keyword would carry the ">" and the
        // first child's name with it.
        if (arrow != std::string_view::npos) {
            sub.children = Strings(Split(rest.substr(arrow + 1), ','));
            rest = rest.substr(0, arrow);
        }
        sub.keywords = Strings(Split(rest, ','));
        subs.push_back(std::move(sub));
    }
    return subs;
}

// A path segment never ends in "list", so that "list/" occurs once in every address.
std::string Segment(std::string_view name) {
    std::string slug = Slug(name);
    // A name such as "Price List" gives the slug "price-list", which becomes "price-lists".
    if (slug.size() >= 4 && slug.compare(slug.size() - 4, 4, "list") == 0) {
        slug += "s";
    }
    // A name without a usable character would leave an empty segment and so a double slash in the
    // address.
    return slug.empty() ? "c" : slug;
}

// parents must begin and end with a slash. With "/antiques/silver/" and id 30 the result is
// "/antiques/silver/list/_W0QQsacatZ30QQsocmdZListingItemList". The id keeps addresses apart even
// where two categories share a name.
std::string ListingPath(const std::string& parents, long id) {
    return parents + "list/_W0QQsacatZ" + std::to_string(id) + "QQsocmdZListingItemList";
}

// Draws a size class first, then a count inside it: rolls 0 to 39 give a small category, 40 to 84
// a middle one and 85 to 99 a large one, so 40, 45 and 15 in a hundred. The UK takes the same
// draws and scales the result down: 15 becomes 7 and 60000 becomes 20002, so no count is zero.
long ItemCount(Rng& rng, Site site) {
    const long roll = rng.Range(0, 99);
    long count = roll < 40   ? rng.Range(15, 999)
                 : roll < 85 ? rng.Range(1000, 9999)
                             : rng.Range(10000, 60000);
    if (site == Site::UK) {
        count = count / 3 + 2;
    }
    return count;
}

// Meant for one Build per object: rng_ and nextId_ move on with each category, so a second Build
// on the same object would give other ids and counts.
class CatalogBuilder {
public:
    // The seed is widened to 64 bits before it is multiplied, and the site adds 1 or 2, so that
    // one seed starts the two sites from different values; seed 0 gives 1 for the USA and 2 for
    // the UK. A size below 1 counts as 1.
    CatalogBuilder(Site site, unsigned seed, int size)
        : site_(site), size_(size < 1 ? 1 : size),
          rng_(static_cast<std::uint64_t>(seed) * 0x9E3779B97F4A7C15ULL +
               (site == Site::USA ? 1 : 2)),
          nextId_(site == Site::USA ? 20 : 1000) {}

    SiteCatalog Build() {
        SiteCatalog catalog;
        catalog.site = site_;
        // Each Top call continues the ids and the random sequence where the one before left them,
        // so a row inserted in the middle of the table shifts the ids of all rows after it.
        for (const TopSeed& seed : kTops) {
            catalog.top.push_back(Top(seed));
        }
        return catalog;
    }

private:
    // Ids are handed out parent first, then subcategory by subcategory with its children: in the
    // USA Antiques gets 20, Antiquities 21, Architectural & Garden 22, Asian Antiques 23 and its
    // three children 24 to 26.
    CatalogCategory Top(const TopSeed& seed) {
        CatalogCategory top;
        top.name = site_ == Site::UK && seed.ukName != nullptr ? seed.ukName : seed.usName;
        top.id = nextId_++;
        const std::string parents = "/" + Segment(top.name) + "/";
        top.path = ListingPath(parents, top.id);
        top.keywords = Strings(Split(seed.keywords, ','));
        rng_.Shuffle(top.keywords);
        const std::vector<std::string> modifiers = Strings(Split(seed.modifiers, ','));

        const std::vector<SubSeed> base = ParseSubs(seed.subs);
        long total = 0;
        // size_ multiplies the number of subcategories, not their depth. Antiques has seven
        // entries, so size 3 gives 21: n from 0 to 6 is round 0 and uses the entries as they are,
        // while n = 9 is entry 2 in round 1 and becomes "Vintage Asian Antiques". A row without
        // entries gives wanted 0, so the division by the entry count is never reached.
        const long wanted = static_cast<long>(base.size()) * size_;
        for (long n = 0; n < wanted; ++n) {
            const SubSeed& from = base[static_cast<std::size_t>(n) % base.size()];
            const long round = n / static_cast<long>(base.size());
            CatalogCategory sub =
                round == 0 ? Sub(from, parents, modifiers) : Extra(from, round, parents);
            total += sub.count;
            top.children.push_back(std::move(sub));
        }
        // At least the sum of the subcategories, plus up to a tenth and ten more: a total of 50000
        // gains 0 to 5010. It has to wait until the loop has finished the total.
        top.count = total + rng_.Range(0, total / 10 + 10);
        return top;
    }

    CatalogCategory Sub(const SubSeed& from, const std::string& parents,
                        const std::vector<std::string>& modifiers) {
        CatalogCategory sub;
        sub.name = from.name;
        sub.id = nextId_++;
        sub.count = ItemCount(rng_, site_);
        const std::string own = parents + Segment(sub.name) + "/";
        sub.path = ListingPath(own, sub.id);
        // The Chance draw leaves some subcategories without keywords even though the table has
        // them, so users of the catalog must cope with an empty list. An entry without keywords
        // skips the draw.
        if (!from.keywords.empty() && !rng_.Chance(8)) {
            sub.keywords = from.keywords;
            rng_.Shuffle(sub.keywords);
        }
        for (const std::string& childName : from.children) {
            CatalogCategory child;
            child.name = childName;
            child.id = nextId_++;
            // The subcategory's count is divided by its number of children: 900 over three
            // children gives each a draw from 1 to 301. The division runs only inside this loop,
            // so there is at least one child.
            child.count = rng_.Range(1, sub.count / static_cast<long>(from.children.size()) + 1);
            child.path = ListingPath(own + Segment(childName) + "/", child.id);
            if (!rng_.Chance(20)) {
                const std::string word = LowerCase(childName);
                // For the child Chairs of Furniture under Antiques the keywords can be "victorian
                // chairs", "chairs" and "victorian chair", the last being the first one in the
                // table entry, since only the copy in sub was shuffled. A table row with children
                // must have at least one modifier, as the index is drawn from that list.
                child.keywords.push_back(modifiers[static_cast<std::size_t>(rng_.Range(
                                             0, static_cast<long>(modifiers.size()) - 1))] +
                                         " " + word);
                child.keywords.push_back(word);
                if (!from.keywords.empty()) {
                    child.keywords.push_back(from.keywords.front());
                }
            }
            sub.children.push_back(std::move(child));
        }
        return sub;
    }

    // A further subcategory for larger sizes: a qualifier before a table name.
    CatalogCategory Extra(const SubSeed& from, long round, const std::string& parents) {
        constexpr long kCount = static_cast<long>(std::size(kQualifiers));
        // round starts at 1, as round 0 belongs to Sub. Rounds 1 to 24 use each qualifier once;
        // round 25 starts again with Vintage and has series 1, which gives names like "Vintage
        // Furniture 2".
        const std::string qualifier = kQualifiers[(round - 1) % kCount];
        const long series = (round - 1) / kCount;
        CatalogCategory sub;
        sub.name = qualifier + " " + from.name;
        if (series > 0) {
            sub.name += " " + std::to_string(series + 1);
        }
        sub.id = nextId_++;
        sub.count = ItemCount(rng_, site_);
        sub.path = ListingPath(parents + Segment(sub.name) + "/", sub.id);
        if (!from.keywords.empty() && !rng_.Chance(8)) {
            sub.keywords = from.keywords;
            rng_.Shuffle(sub.keywords);
            // Only the keyword that landed in front gets the full name before it, as in "vintage
            // clocks mantel clock"; the others stay as they are in the table entry.
            sub.keywords.front() = LowerCase(sub.name) + " " + sub.keywords.front();
        }
        return sub;
    }

    Site site_;
    long size_;
    Rng rng_;
    // The next free id, counted over all levels. Ids are unique within one catalog only: at size
    // 10 those of the USA run past 1000, where the UK begins.
    long nextId_;
};

// Counts categories of every level: Antiques at size 1 adds 16, made up of itself, seven
// subcategories and eight children.
long CountAll(const std::vector<CatalogCategory>& categories) {
    long n = 0;
    for (const auto& category : categories) {
        n += 1 + CountAll(category.children);
    }
    return n;
}

// Searches depth first; ids are unique in a built catalog, so the first match is the only one. The
// pointer leads into the vectors themselves and holds only while the catalog is alive and
// unchanged; null means the id is not there.
const CatalogCategory* Find(const std::vector<CatalogCategory>& categories, long id) {
    for (const auto& category : categories) {
        if (category.id == id) {
            return &category;
        }
        if (const CatalogCategory* found = Find(category.children, id)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

// This is SplitMix64: the state advances by a fixed odd step, wrapping around at 64 bits, and the
// number returned is a scrambled copy of it. The scrambling never flows back into state_, so the
// n-th number depends on the start value and n alone. Changing a constant or a shift would change
// the catalogs that existing seeds give.
std::uint64_t Rng::Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Both ends are included. With hi not above lo it returns lo without drawing, so such a call does
// not move the sequence on.
long Rng::Range(long lo, long hi) {
    if (hi <= lo) {
        return lo;
    }
    // The added 1 makes hi reachable: 15 to 999 has a span of 985, and the remainders 0 to 984
    // give 15 to 999.
    const auto span = static_cast<std::uint64_t>(hi - lo) + 1;
    return lo + static_cast<long>(Next() % span);
}

long SiteCatalog::CategoryCount() const {
    return CountAll(top);
}

const CatalogCategory* SiteCatalog::FindById(long id) const {
    return Find(top, id);
}

SiteCatalog BuildCatalog(Site site, unsigned seed, int size) {
    return CatalogBuilder(site, seed, size).Build();
}

// A dash is written only when the next letter or digit arrives, so separators at the ends leave no
// dash and a run of them leaves one: "Architectural & Garden" becomes "architectural-garden". An
// apostrophe vanishes without a gap, so "Women's Clothing" becomes "womens-clothing". The result
// can be empty.
std::string Slug(std::string_view name) {
    std::string slug;
    bool gap = false;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up count as separators whatever the locale says, which keeps the slug
        // plain ASCII.
        if (std::isalnum(u) != 0 && u < 0x80) {
            if (gap && !slug.empty()) {
                slug += '-';
            }
            slug += static_cast<char>(std::tolower(u));
            gap = false;
        } else if (c != '\'') {
            gap = true;
        }
    }
    return slug;
}

} // namespace bidmoor::sample
