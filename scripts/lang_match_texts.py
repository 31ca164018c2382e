#!/usr/bin/env python3
"""Writes the login and match-search texts into both language tables.

Sets the fixed indexes the login and search screens read, and keeps the tip
ids the search screen picks at random ("TID_SHOP_COMMON_n", "TID_2V2_COMMON_n",
"TID_EVENT_COMMON_n", "TID_SHOP_UNIT_<card>_0") appended after the last index,
one record each. Running it again changes nothing unless a text here changed.
French lines missing below the English table's last index are filled from the
French names here first, so both tables keep the same indexes.

usage: scripts/lang_match_texts.py   (from the repository root)
"""
import json
import os
import sys

from langtable import read_table, write_table

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LANG = os.path.join(ROOT, "data", "data.bin", "gen", "lang")
SETTINGS = os.path.join(ROOT, "data", "live.bin", "logic", "settings.json")

FIXED = {
    965: ("Downloading new content...", "Téléchargement du nouveau contenu..."),
    966: ("Could not connect to the server.", "Impossible de se connecter au serveur."),
    967: ("A new version is available. Please update the game.",
          "Une nouvelle version est disponible. Mettez le jeu à jour."),
    968: ("The servers are under maintenance. Please come back soon!",
          "Les serveurs sont en maintenance. Revenez bientôt !"),
    969: ("Retrying in", "Nouvel essai dans"),
    986: ("Your opponent left the battle.", "Votre adversaire a quitté le combat."),
    987: ("Your opponent is back.", "Votre adversaire est de retour."),
    1149: ("sec", "s"),
    1695: ("Update", "Mettre à jour"),
    1696: ("New version", "Nouvelle version"),
    1697: ("A new version of the game is ready.", "Une nouvelle version du jeu est prête."),
    1698: ("Update now to keep playing online.", "Mettez à jour pour continuer à jouer en ligne."),
    1882: ("Your team left the search.", "Votre équipe a quitté la recherche."),
    1883: ("The search was stopped: your clan started a battle.",
           "Recherche arrêtée : votre clan a lancé un combat."),
    1884: ("The search was stopped: your team mate left.",
           "Recherche arrêtée : votre coéquipier est parti."),
    1885: ("<count> clan mates online", "<count> membres du clan en ligne"),
}

# French names of the shop and offer lines the English table already holds.
FRENCH_FILL = {
    "TID_SEASON_ENDS": "La saison se termine dans",
    "TID_NPC_1": "Entraîneur",
    "TID_EGG_SILVER": "Œuf d'argent",
    "TID_EGG_GOLD": "Œuf d'or",
    "TID_EGG_CRYSTAL": "Œuf de cristal",
    "TID_EGG_MYSTERY": "Œuf mystère",
    "TID_EGG_COLOSSAL": "Œuf colossal",
    "TID_EGG_ANCIENT": "Œuf ancien",
    "TID_EGG_CHALLENGE": "Œuf de défi",
    "TID_EGG_CHALLENGE_PVP": "Œuf d'épreuve",
    "TID_EGG_CLAN_2V2": "Œuf de clan",
    "TID_EGG_SEASON_GATE_OFFER": "Œuf de saison",
    "TID_EGG_CLONE_EVOLVED": "Œuf de clone évolué",
    "TID_EGG_CLONE_MYTHICAL": "Œuf de clone mythique",
    "TID_EGG_CLONE_PRIMAL": "Œuf de clone primitif",
    "TID_EGG_CLONE_UNREAL": "Œuf de clone irréel",
    "TID_GEMS_1": "Pile de gemmes",
    "TID_GEMS_2": "Bourse de gemmes",
    "TID_GEMS_3": "Sac de gemmes",
    "TID_GEMS_4": "Boîte de gemmes",
    "TID_GEMS_5": "Coffre de gemmes",
    "TID_GEMS_6": "Chambre forte de gemmes",
    "TID_STARTER_PACK": "Pack de départ",
    "TID_SPECIAL_OFFER": "Offre spéciale",
}

# One-on-one tips, (English, French). Exactly 83.
SHOP = [
    ("Aim at the far tower to catch it off guard.", "Visez la tour lointaine pour la prendre au dépourvu."),
    ("Mana refills over time: spend it before it is full.", "Le mana se recharge : dépensez-le avant qu'il soit plein."),
    ("A cheap card can stop an expensive push.", "Une carte bon marché peut arrêter une grosse attaque."),
    ("Slinging higher sends units farther.", "Lancer plus haut envoie les unités plus loin."),
    ("Short drags drop units close to your towers.", "Un tir court dépose les unités près de vos tours."),
    ("Watch the opponent's mana before you commit.", "Surveillez le mana adverse avant de vous engager."),
    ("Upgrade the cards you play most often first.", "Améliorez d'abord les cartes que vous jouez le plus."),
    ("Defending well is the start of a strong attack.", "Bien défendre, c'est préparer une attaque solide."),
    ("Flying units pass over walls and ground troops.", "Les unités volantes passent au-dessus des murs et des troupes."),
    ("Keep a counter for the opponent's strongest card.", "Gardez une réponse à la meilleure carte adverse."),
    ("A balanced deck has cheap and costly cards.", "Un deck équilibré mélange cartes chères et bon marché."),
    ("Area damage clears swarms of small units.", "Les dégâts de zone nettoient les essaims de petites unités."),
    ("Tanks in front, damage dealers behind.", "Les tanks devant, les attaquants derrière."),
    ("Do not spend all your mana in the first seconds.", "Ne dépensez pas tout votre mana dès les premières secondes."),
    ("Sudden death rewards the bold.", "La mort subite récompense les audacieux."),
    ("Open chests to find new cards.", "Ouvrez des coffres pour trouver de nouvelles cartes."),
    ("Each arena unlocks new cards.", "Chaque arène débloque de nouvelles cartes."),
    ("Donate cards to your clan to earn gold.", "Donnez des cartes à votre clan pour gagner de l'or."),
    ("Request cards from your clan every few hours.", "Demandez des cartes à votre clan toutes les quelques heures."),
    ("Trophies decide which arena you play in.", "Les trophées décident de votre arène."),
    ("A win gives a chest when a slot is free.", "Une victoire donne un coffre si un emplacement est libre."),
    ("Start unlocking a chest before you log off.", "Lancez l'ouverture d'un coffre avant de partir."),
    ("Gems speed up chests and buy offers.", "Les gemmes accélèrent les coffres et achètent des offres."),
    ("The shop changes its cards every day.", "La boutique change ses cartes chaque jour."),
    ("Rare cards need fewer copies to level up.", "Les cartes rares demandent moins de copies pour monter."),
    ("Legendary cards are hard to find: use them well.", "Les cartes légendaires sont rares : utilisez-les bien."),
    ("Watch replays to learn from the best.", "Regardez les rediffusions pour apprendre des meilleurs."),
    ("Try friendly battles to test a new deck.", "Testez un nouveau deck en combat amical."),
    ("Your king tower joins the fight when hit.", "Votre tour principale se réveille quand on la frappe."),
    ("Destroying a tower opens a new lane.", "Détruire une tour ouvre un nouveau couloir."),
    ("Three crowns end the battle at once.", "Trois couronnes terminent le combat immédiatement."),
    ("A tie goes to sudden death.", "Une égalité mène à la mort subite."),
    ("Place slow units first and fast ones behind.", "Placez les unités lentes d'abord, les rapides derrière."),
    ("Split your attack to stretch the defence.", "Divisez votre attaque pour étirer la défense."),
    ("Spells can finish off a weak tower.", "Les sorts peuvent achever une tour affaiblie."),
    ("Keep an eye on the battle timer.", "Gardez un œil sur le chrono du combat."),
    ("Counter-push with the units that survived.", "Contre-attaquez avec les unités qui ont survécu."),
    ("Do not chase every unit: protect the towers.", "Ne poursuivez pas chaque unité : protégez les tours."),
    ("Ranged units are safest behind a tank.", "Les unités à distance sont plus sûres derrière un tank."),
    ("A well-timed spell turns a battle.", "Un sort bien placé renverse un combat."),
    ("Learn the cost of every card in your deck.", "Apprenez le coût de chaque carte de votre deck."),
    ("Your deck has eight cards: four are in hand.", "Votre deck a huit cartes : quatre sont en main."),
    ("The next card is shown beside your hand.", "La prochaine carte est affichée à côté de votre main."),
    ("Cycle cheap cards to reach your best one.", "Faites tourner les cartes bon marché pour atteindre la meilleure."),
    ("Double mana time favours costly cards.", "La période de double mana favorise les cartes chères."),
    ("Aim at the centre to reach both lanes.", "Visez le centre pour atteindre les deux couloirs."),
    ("Walls of units can block a tank.", "Un mur d'unités peut bloquer un tank."),
    ("Buildings draw attackers away from towers.", "Les bâtiments détournent les attaquants des tours."),
    ("Swarms are weak against area damage.", "Les essaims craignent les dégâts de zone."),
    ("Fast units are good at stealing tower damage.", "Les unités rapides volent des dégâts aux tours."),
    ("Heavy units are slow: attack the other lane.", "Les unités lourdes sont lentes : attaquez l'autre couloir."),
    ("Collect the free chest every few hours.", "Récupérez le coffre gratuit toutes les quelques heures."),
    ("Crowns fill the crown chest.", "Les couronnes remplissent le coffre des couronnes."),
    ("Achievements pay gems.", "Les succès rapportent des gemmes."),
    ("Join a clan to share cards and battle together.", "Rejoignez un clan pour partager des cartes et combattre ensemble."),
    ("Team battles need a friend from your clan.", "Les combats en équipe demandent un ami de votre clan."),
    ("Season rewards depend on your best trophies.", "Les récompenses de saison dépendent de vos meilleurs trophées."),
    ("Level up cards to raise your experience.", "Améliorez des cartes pour gagner de l'expérience."),
    ("A higher level makes your towers stronger.", "Un niveau plus élevé renforce vos tours."),
    ("Use emojis to cheer or tease.", "Utilisez les émojis pour encourager ou taquiner."),
    ("Mute emojis if they distract you.", "Coupez les émojis s'ils vous distraient."),
    ("Practise against the trainer to try cards.", "Entraînez-vous contre l'entraîneur pour essayer des cartes."),
    ("Events have their own rules and rewards.", "Les événements ont leurs propres règles et récompenses."),
    ("Challenges end after a few losses.", "Les défis s'arrêtent après quelques défaites."),
    ("Watch the arc before you let go.", "Observez la trajectoire avant de relâcher."),
    ("Cancel a throw by dragging back to the card.", "Annulez un tir en revenant sur la carte."),
    ("Land units just behind the river to surprise.", "Déposez vos unités juste après la rivière pour surprendre."),
    ("A unit falling on a tower starts hitting at once.", "Une unité tombée sur une tour frappe aussitôt."),
    ("Guard your towers before the opponent's push lands.", "Protégez vos tours avant l'arrivée de l'attaque adverse."),
    ("A lost tower is not a lost battle.", "Une tour perdue n'est pas un combat perdu."),
    ("Keep calm in the last seconds.", "Gardez votre calme dans les dernières secondes."),
    ("Win streaks bring better matches.", "Les séries de victoires amènent de meilleurs adversaires."),
    ("Change your deck when you stop winning.", "Changez de deck quand vous ne gagnez plus."),
    ("Each card has a role: know it.", "Chaque carte a un rôle : connaissez-le."),
    ("Some units spawn more units when they fall.", "Certaines unités en libèrent d'autres en tombant."),
    ("Healers keep a push alive.", "Les soigneurs maintiennent une attaque en vie."),
    ("Ice slows attackers for your towers.", "La glace ralentit les attaquants pour vos tours."),
    ("Fire hurts more over time.", "Le feu blesse davantage avec le temps."),
    ("Shields absorb the first hits.", "Les boucliers absorbent les premiers coups."),
    ("Long-range units outrange towers.", "Les unités à longue portée dépassent la portée des tours."),
    ("Check the shop for this week's offer.", "Regardez l'offre de la semaine dans la boutique."),
    ("Your profile shows your best cards.", "Votre profil montre vos meilleures cartes."),
    ("Good luck, and have fun!", "Bonne chance et amusez-vous bien !"),
]

TEAM = [
    ("Talk with your team mate before the battle.", "Parlez avec votre coéquipier avant le combat."),
    ("Share the lanes: one attacks, one defends.", "Partagez les couloirs : l'un attaque, l'autre défend."),
    ("Your team mate's units help your towers.", "Les unités de votre coéquipier aident vos tours."),
    ("Combine a tank with your partner's damage.", "Associez un tank aux dégâts de votre partenaire."),
    ("Team battles share the mana timer.", "Les combats en équipe partagent le chrono du mana."),
    ("Protect your partner when they are pushed.", "Protégez votre partenaire quand il est attaqué."),
    ("Two spells together can crush a push.", "Deux sorts ensemble peuvent écraser une attaque."),
    ("Clan team wins fill the clan chest.", "Les victoires en équipe remplissent le coffre du clan."),
    ("Wait for every crown to light: your team is coming.", "Attendez que les couronnes s'allument : votre équipe arrive."),
    ("A good team covers each other's weak cards.", "Une bonne équipe couvre les cartes faibles de chacun."),
]

EVENT = [
    ("Survive as long as you can: every wave is harder.", "Survivez le plus longtemps possible : chaque vague est plus dure."),
    ("Event cards are the same for everyone.", "Les cartes de l'événement sont les mêmes pour tous."),
    ("Learn the event's cards before you play.", "Apprenez les cartes de l'événement avant de jouer."),
    ("Event rewards grow with each win.", "Les récompenses de l'événement grandissent à chaque victoire."),
    ("Keep mana for the next wave.", "Gardez du mana pour la prochaine vague."),
    ("The event ends soon: play while you can.", "L'événement se termine bientôt : jouez tant que vous pouvez."),
]

ROLE_EN = {
    0: "a fighter that holds a lane on its own",
    1: "strong from a distance: keep it behind a tank",
    2: "a building that draws attackers away",
    3: "a spell that turns a close battle",
}
ROLE_FR = {
    0: "un combattant qui tient un couloir seul",
    1: "redoutable à distance : gardez-le derrière un tank",
    2: "un bâtiment qui attire les attaquants",
    3: "un sort qui renverse un combat serré",
}


def card_name(tid):
    words = tid[len("TID_UNIT_"):].split("_")
    return " ".join(w.capitalize() for w in words)


def tips():
    out = []
    assert len(SHOP) == 83 and len(TEAM) == 10 and len(EVENT) == 6
    for n, pair in enumerate(SHOP):
        out.append(("TID_SHOP_COMMON_%d" % n, pair))
    for n, pair in enumerate(TEAM):
        out.append(("TID_2V2_COMMON_%d" % n, pair))
    for n, pair in enumerate(EVENT):
        out.append(("TID_EVENT_COMMON_%d" % n, pair))
    with open(SETTINGS, encoding="utf-8") as f:
        units = json.load(f)["Units"]
    for card, unit in enumerate(units):
        meta = unit.get("Meta", {})
        if not meta.get("IsCard"):
            continue
        name = card_name(unit["Name"])
        role = meta.get("Role", 0)
        en = "%s: %s." % (name, ROLE_EN.get(role, ROLE_EN[0]))
        fr = "%s : %s." % (name, ROLE_FR.get(role, ROLE_FR[0]))
        out.append(("TID_SHOP_UNIT_%d_0" % card, (en, fr)))
    return out


def main():
    en_path = os.path.join(LANG, "en.bin.lang.tsv")
    fr_path = os.path.join(LANG, "fr.bin.lang.tsv")
    en_head, en = read_table(en_path)
    fr_head, fr = read_table(fr_path)
    # French catches up with the English indexes first.
    for index in range(len(fr), len(en)):
        tid = en[index][1]
        if tid not in FRENCH_FILL:
            sys.exit("no French text for %s (index %d)" % (tid, index))
        fr.append([index, tid, FRENCH_FILL[tid]])
    for index, (en_text, fr_text) in FIXED.items():
        en[index][2] = en_text
        fr[index][2] = fr_text
    position = {row[1]: row[0] for row in en}
    for tid, (en_text, fr_text) in tips():
        if tid in position:
            index = position[tid]
            if fr[index][1] != tid:
                sys.exit("tables disagree at %d" % index)
            en[index][2] = en_text
            fr[index][2] = fr_text
        else:
            index = len(en)
            en.append([index, tid, en_text])
            fr.append([index, tid, fr_text])
            position[tid] = index
    write_table(en_path, en_head, en)
    write_table(fr_path, fr_head, fr)


if __name__ == "__main__":
    main()
