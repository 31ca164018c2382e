#!/usr/bin/env python3
"""Writes the screen, notification and sample-data texts into both language tables.

Sets the fixed indexes the screens, toasts, notifications and battle modes
read; appends the text ids the sample tables name (arenas, items, shop cells
and sections, offers, tokens, regions, challenges, the clan chest) after the
last index, one record each, in both tables; fills French lines that still
hold the placeholder where English has a text. The "Text N" / "Texte N"
placeholders left are indexes nothing reads (the table has no holes, so
they keep their places); a lookup of one is reported as a missing text.
Running it again changes nothing unless a text here changed.

usage: scripts/lang_screen_texts.py   (from the repository root)
"""
import os
import re
import sys

from langtable import read_table, write_table

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LANG = os.path.join(ROOT, "data", "data.bin", "gen", "lang")

PLACEHOLDER = re.compile(r"^Texte? \d+$")

# Bot names by rating (421 + (rating - 100) / 100, 452 from 3300 up) and by
# training profile (421-424). Names, so French keeps most of them.
BOTS = [
    ("Pip the Trainee", "Pip l'apprenti"), ("Bramble", "Ronce"), ("Cogsworth", "Cogsworth"),
    ("Tilly Twostep", "Tilly Deux-Pas"), ("Moss", "Mousse"), ("Captain Crumb", "Capitaine Miette"),
    ("Nettle", "Ortie"), ("Old Gus", "Vieux Gus"), ("Juniper", "Genièvre"), ("Rook", "Freux"),
    ("Saffron", "Safran"), ("Flint", "Silex"), ("Marigold", "Souci"), ("Bartholomew", "Barthélemy"),
    ("Wren", "Roitelet"), ("Ironsides", "Flancs-de-Fer"), ("Hazel", "Noisette"), ("Thistle", "Chardon"),
    ("Sir Dabble", "Sire Barbotte"), ("Quill", "Plume"), ("Cinder", "Braise"), ("Bolt", "Éclair"),
    ("Lady Frost", "Dame Givre"), ("Grimble", "Grimble"), ("Tempest", "Tempête"), ("Obsidian", "Obsidienne"),
    ("The Warden", "Le Gardien"), ("Stormcrow", "Corbeau d'orage"), ("Duchess Ember", "Duchesse Braise"),
    ("Grand Slinger", "Grand Frondeur"), ("Skyfall", "Chute-du-Ciel"), ("The Champion", "Le Champion"),
]

FIXED = {
    # Local notifications: unlocking chest titles by chest type.
    107: ("Your chest is open!", "Votre coffre est ouvert !"),
    108: ("Your Silver Chest is open!", "Votre coffre d'argent est ouvert !"),
    109: ("Your Giant Chest is open!", "Votre coffre géant est ouvert !"),
    110: ("Your Magical Chest is open!", "Votre coffre magique est ouvert !"),
    514: ("A chest is waiting", "Un coffre vous attend"),
    516: ("Start unlocking it now so it is ready when you come back.",
          "Lancez son ouverture maintenant pour qu'il soit prêt à votre retour."),
    518: ("Your chests are still locked. Start unlocking one!",
          "Vos coffres sont toujours verrouillés. Lancez-en un !"),
    519: ("Free chest ready", "Coffre gratuit prêt"),
    520: ("Your free chest is waiting for you!", "Votre coffre gratuit vous attend !"),
    521: ("Crown chest ready", "Coffre des couronnes prêt"),
    522: ("Win crowns to fill your next crown chest!", "Gagnez des couronnes pour remplir votre prochain coffre !"),
    523: ("Your crown chest is ready to fill again.", "Votre coffre des couronnes peut se remplir à nouveau."),
    524: ("You can ask your clan for cards again.", "Vous pouvez de nouveau demander des cartes à votre clan."),
    525: ("Your clan mates can help: ask them for cards!", "Votre clan peut vous aider : demandez-lui des cartes !"),
    531: ("Your towers miss you. Come back for a battle!", "Vos tours vous attendent. Revenez pour un combat !"),
    532: ("Come back to battle!", "Revenez combattre !"),
    533: ("New opponents are waiting in the arena.", "De nouveaux adversaires vous attendent dans l'arène."),
    534: ("Your cards are ready for another battle.", "Vos cartes sont prêtes pour un nouveau combat."),
    535: ("It has been a while. Your clan and your towers are waiting!",
          "Cela fait longtemps. Votre clan et vos tours vous attendent !"),
    874: ("The special offer ends soon!", "L'offre spéciale se termine bientôt !"),
    884: ("Tap to collect your rewards.", "Touchez pour récupérer vos récompenses."),
    958: ("Win a chest", "Gagnez un coffre"),
    959: ("Win a battle to earn a new chest!", "Gagnez un combat pour obtenir un nouveau coffre !"),
    1912: ("A new event starts soon!", "Un nouvel événement commence bientôt !"),
    # Challenge modes: the result banner (612 draw and loss, 615 win) and the
    # attack mode's losses (613 out of cards, 614 no crown).
    612: ("Battle over", "Combat terminé"),
    613: ("Out of cards!", "Plus de cartes !"),
    614: ("No crown taken!", "Aucune couronne prise !"),
    615: ("Challenge won!", "Défi réussi !"),
    961: ("Take as many crowns as you can", "Prenez le plus de couronnes possible"),
    1098: ("Challenge", "Défi"),
    1848: ("Wave", "Vague"),
    # Battle messages.
    1139: ("%d seconds left!", "Plus que %d secondes !"),
    1140: ("Double mana!", "Double mana !"),
    1793: ("Sudden death!", "Mort subite !"),
    977: ("Watch out!", "Attention !"),
    1705: ("gold", "or"),
    # Tutorial battles' stage panels (1701 the line under each title).
    1699: ("Two cards, one sling", "Deux cartes, une fronde"),
    1700: ("Your first battle", "Votre premier combat"),
    1701: ("Drag back from the sling and let go to throw a unit.",
           "Tirez la fronde vers l'arrière et relâchez pour lancer une unité."),
    1702: ("Strong against weak", "Le fort contre le faible"),
    1703: ("A new card", "Une nouvelle carte"),
    1704: ("Your second battle", "Votre deuxième combat"),
    # Hub and social.
    896: ("The shop opens once you finish the training battles.",
          "La boutique ouvre après les combats d'entraînement."),
    897: ("Clans open once you finish the training battles.",
          "Les clans ouvrent après les combats d'entraînement."),
    898: ("This page opens once you finish the training battles.",
          "Cette page ouvre après les combats d'entraînement."),
    899: ("Events open once you finish the training battles.",
          "Les événements ouvrent après les combats d'entraînement."),
    957: ("New arena unlocked!", "Nouvelle arène débloquée !"),
    1781: ("You reached the leagues!", "Vous avez atteint les ligues !"),
    1782: ("New league reached!", "Nouvelle ligue atteinte !"),
    1002: ("Reach this point of the trophy road to open this chest.",
           "Atteignez ce point de la route des trophées pour ouvrir ce coffre."),
    1747: ("Chest boosted!", "Coffre accéléré !"),
    736: ("No TV battles to watch yet. Come back soon!",
          "Aucun combat à regarder pour l'instant. Revenez bientôt !"),
    737: ("Your battles will show here.", "Vos combats apparaîtront ici."),
    743: ("This replay is already shared with your clan.", "Cette rediffusion est déjà partagée avec votre clan."),
    997: ("This replay cannot be watched.", "Cette rediffusion ne peut pas être regardée."),
    1001: ("Connection lost. Reconnecting...", "Connexion perdue. Reconnexion..."),
    1806: ("<count> clan mates are online!", "<count> membres du clan sont en ligne !"),
    1870: ("That name cannot be used. Try another one.", "Ce nom ne peut pas être utilisé. Essayez-en un autre."),
    978: ("This clan is full.", "Ce clan est complet."),
    979: ("This clan only takes members by invitation.", "Ce clan n'accepte que sur invitation."),
    980: ("You need more trophies to join this clan.", "Il vous faut plus de trophées pour rejoindre ce clan."),
    981: ("You left this clan too recently to join again.", "Vous avez quitté ce clan trop récemment pour y revenir."),
    982: ("You are already in a clan.", "Vous êtes déjà dans un clan."),
    983: ("Could not join the clan. Please try again.", "Impossible de rejoindre le clan. Réessayez."),
    # The name entry's own message for a name too short.
    975: ("A name needs at least 3 letters.", "Un nom doit compter au moins 3 lettres."),
    # The clan search's answer without a clan.
    973: ("No clan found.", "Aucun clan trouvé."),
}
for n, names in enumerate(BOTS):
    FIXED[421 + n] = names

# French lines for English texts that are already written.
FRENCH_OF_INDEX = {
    537: "Il manque {0} pièces d'or",
    538: "Il manque {0} gemmes",
    541: "Niveau <NUMBER>",
    587: "Ouvrir",
    654: "<num>/<max>",
    666: "Obtenir <clone_name>",
    860: "Attendre <min>:<sec>",
    900: "Tri : rareté",
    901: "Tri : coût",
    902: "Tri : niveau",
    913: "Arène",
    1741: "Arène",
    1861: "Se débloque au niveau %d",
    1905: "Se débloque au niveau {0}",
}

# Battle items: name, then what the item does (its tooltip).
ITEMS = [
    ("Healing Herb", "Herbe de soin"), ("Iron Shield", "Bouclier de fer"), ("Swift Boots", "Bottes rapides"),
    ("Fire Flask", "Fiole de feu"), ("Frost Charm", "Charme de givre"), ("Thunder Drum", "Tambour du tonnerre"),
    ("Rage Potion", "Potion de rage"), ("Stone Skin", "Peau de pierre"), ("Wind Fan", "Éventail du vent"),
    ("Mana Crystal", "Cristal de mana"), ("Bomb Barrel", "Tonneau explosif"), ("Lucky Clover", "Trèfle porte-bonheur"),
    ("Tower Patch", "Rustine de tour"), ("Giant Growth", "Croissance géante"), ("Shrink Dust", "Poudre de rétrécissement"),
    ("Spike Trap", "Piège à pointes"), ("Sticky Glue", "Colle tenace"), ("Echo Bell", "Cloche d'écho"),
    ("Meteor Stone", "Pierre météore"), ("Golden Crown", "Couronne dorée"),
]

IDS = {
    "TID_CLAN_CHEST": ("Clan Chest", "Coffre de clan"),
    # A time span's units, each with its number ("%d").
    "TID_TIMESPAN_DAY": ("%d day", "%d j"),
    "TID_TIMESPAN_DAYS": ("%d days", "%d j"),
    "TID_TIMESPAN_HOURS": ("%dh", "%d h"),
    "TID_TIMESPAN_MINUTES": ("%dmin", "%d min"),
    "TID_TIMESPAN_SECONDS": ("%dsec", "%d s"),
    "TID_CHAL_1": ("Meadow Skirmish", "Escarmouche de la prairie"),
    "TID_CHAL_1_DESC": ("A quick battle with a random deck. Win to earn gold.",
                        "Un combat rapide avec un deck au hasard. Gagnez pour obtenir de l'or."),
    "TID_CHAL_2": ("Tower Siege", "Siège de la tour"),
    "TID_CHAL_2_DESC": ("Bring down the towers before your cards run out.",
                        "Abattez les tours avant d'épuiser vos cartes."),
    "TID_CHAL_3": ("Hold the Line", "Tenir la ligne"),
    "TID_CHAL_3_DESC": ("Stop three waves of attackers to win.", "Arrêtez trois vagues d'attaquants pour gagner."),
    "TID_CHAL_4": ("Bomb Alley", "Allée des bombes"),
    "TID_CHAL_4_DESC": ("Dodge the bombs and take the crowns.", "Évitez les bombes et prenez les couronnes."),
    "TID_CHAL_DEF_BRAWL": ("Brawl", "Bagarre"),
    "TID_CHAL_DEF_BRAWL_DESC": ("Three quick battles, growing rewards.",
                                "Trois combats rapides, des récompenses qui grandissent."),
    "TID_CHAL_DEF_SIEGE": ("Siege", "Siège"),
    "TID_CHAL_DEF_SIEGE_DESC": ("Five battles against stronger and stronger castles.",
                                "Cinq combats contre des châteaux de plus en plus solides."),
    "TID_CHAL_DEF_MASTER": ("Master Trial", "Épreuve du maître"),
    "TID_CHAL_DEF_MASTER_DESC": ("The hardest battles for the best rewards.",
                                 "Les combats les plus durs pour les meilleures récompenses."),
    "TID_REGION_100": ("Northern Area", "Zone nord"),
    "TID_REGION_101": ("Southern Area", "Zone sud"),
    "TID_REGION_102": ("Island Area", "Zone des îles"),
    "TID_SHOP_GOLD": ("Gold", "Or"),
    "TID_SHOP_GOLD_POUCH": ("Pouch of Gold", "Bourse d'or"),
    "TID_SHOP_GOLD_BUCKET": ("Bucket of Gold", "Seau d'or"),
    "TID_SHOP_GOLD_WAGON": ("Wagon of Gold", "Chariot d'or"),
    "TID_SHOP_CARDS": ("Cards", "Cartes"),
    "TID_SHOP_CARD_BUNDLE_0": ("Small Card Bundle", "Petit lot de cartes"),
    "TID_SHOP_CARD_BUNDLE_1": ("Card Bundle", "Lot de cartes"),
    "TID_SHOP_CARD_BUNDLE_2": ("Big Card Bundle", "Grand lot de cartes"),
    "TID_SHOP_CARD_BUNDLE_3": ("Huge Card Bundle", "Énorme lot de cartes"),
    "TID_SHOP_CHESTS": ("Chests", "Coffres"),
    "TID_SHOP_CHEST_WOODEN": ("Wooden Chest", "Coffre en bois"),
    "TID_SHOP_CHEST_SILVER": ("Silver Chest", "Coffre d'argent"),
    "TID_SHOP_CHEST_GOLDEN": ("Golden Chest", "Coffre d'or"),
    "TID_SHOP_CHEST_GIANT": ("Giant Chest", "Coffre géant"),
    "TID_SHOP_CHEST_MAGICAL": ("Magical Chest", "Coffre magique"),
    "TID_SHOP_CHEST_SUPER": ("Super Chest", "Super coffre"),
    "TID_SHOP_CHEST_EPIC": ("Epic Chest", "Coffre épique"),
    "TID_SHOP_CHEST_LEGENDARY": ("Legendary Chest", "Coffre légendaire"),
    "TID_SHOP_GEMS": ("Gems", "Gemmes"),
    "TID_SHOP_GEM_PACK_0": ("Fistful of Gems", "Poignée de gemmes"),
    "TID_SHOP_GEM_PACK_1": ("Pouch of Gems", "Bourse de gemmes"),
    "TID_SHOP_GEM_PACK_2": ("Bucket of Gems", "Seau de gemmes"),
    "TID_SHOP_GEM_PACK_3": ("Barrel of Gems", "Tonneau de gemmes"),
    "TID_SHOP_GEM_PACK_4": ("Wagon of Gems", "Chariot de gemmes"),
    "TID_SHOP_GEM_PACK_5": ("Mountain of Gems", "Montagne de gemmes"),
    "TID_SHOP_STARTER": ("Starter Offers", "Offres de départ"),
    "TID_OFFER_STARTER_PACK_0": ("Starter Pack", "Pack de départ"),
    "TID_OFFER_STARTER_PACK_1": ("Big Starter Pack", "Grand pack de départ"),
    "TID_OFFER_STARTER_PACK_2": ("Grand Starter Pack", "Immense pack de départ"),
    "TID_SHOP_OFFER_PACKS": ("Value Packs", "Packs avantageux"),
    "TID_OFFER_VALUE_PACK_0": ("Value Pack", "Pack avantageux"),
    "TID_OFFER_VALUE_PACK_1": ("Super Value Pack", "Super pack avantageux"),
    "TID_OFFER_VALUE_PACK_2": ("Mega Value Pack", "Méga pack avantageux"),
    "TID_SHOP_OFFER_CHESTS": ("Chest Deals", "Offres de coffres"),
    "TID_OFFER_CHEST_OFFER_0": ("Chest Deal", "Offre de coffre"),
    "TID_OFFER_CHEST_OFFER_1": ("Big Chest Deal", "Grande offre de coffre"),
    "TID_TOKEN_REWARD": ("Reward", "Récompense"),
    "TID_TOKEN_GOLD": ("Gold Coin", "Pièce d'or"),
    "TID_TOKEN_GOLD_TEN": ("Ten Gold Coins", "Dix pièces d'or"),
    "TID_TOKEN_GEM_SHARD": ("Gem Shard", "Éclat de gemme"),
    "TID_TOKEN_GEM": ("Gem", "Gemme"),
    "TID_TOKEN_GEM_TEN": ("Ten Gems", "Dix gemmes"),
}
ITEM_DESCRIPTIONS = [
    ("Heals your units near the drop.", "Soigne vos unités près du point de chute."),
    ("Your units take less damage for a while.", "Vos unités subissent moins de dégâts pendant un moment."),
    ("Your units move faster for a while.", "Vos unités se déplacent plus vite pendant un moment."),
    ("Sets the ground on fire where it lands.", "Embrase le sol là où elle tombe."),
    ("Slows the enemy units it hits.", "Ralentit les unités ennemies touchées."),
    ("Shakes the ground and knocks units back.", "Fait trembler le sol et repousse les unités."),
    ("Your units hit harder for a while.", "Vos unités frappent plus fort pendant un moment."),
    ("One unit becomes much tougher.", "Une unité devient bien plus résistante."),
    ("A gust that pushes enemy units away.", "Une rafale qui repousse les unités ennemies."),
    ("Refills part of your mana at once.", "Recharge aussitôt une partie de votre mana."),
    ("A barrel that explodes on impact.", "Un tonneau qui explose à l'impact."),
    ("Your next card costs less mana.", "Votre prochaine carte coûte moins de mana."),
    ("Repairs some of a tower's health.", "Répare une partie de la vie d'une tour."),
    ("One unit grows big and strong.", "Une unité devient grande et forte."),
    ("Enemy units shrink and hit softer.", "Les unités ennemies rétrécissent et frappent moins fort."),
    ("Spikes hurt the units that walk over them.", "Des pointes blessent les unités qui marchent dessus."),
    ("Enemy units stick to the ground for a moment.", "Les unités ennemies restent collées au sol un instant."),
    ("Repeats your last card.", "Rejoue votre dernière carte."),
    ("A stone falls from the sky on the enemy.", "Une pierre tombe du ciel sur l'ennemi."),
    ("Your towers hit harder for a while.", "Vos tours frappent plus fort pendant un moment."),
]
for n, names in enumerate(ITEMS):
    IDS["TID_ITEM_%d" % n] = names
    IDS["TID_ITEM_%d_DESC" % n] = ITEM_DESCRIPTIONS[n]

# Plain words the layouts carry as their texts (the layout loader looks each
# up by itself as its id): English keeps them, French translates them. Names
# (languages, the game, services) and the developer menus stay as written.
LAYOUT_WORDS = {
    "2v2 battle": "Combat 2c2",
    "Accept": "Accepter",
    "Account conflict": "Conflit de compte",
    "Ambience": "Ambiance",
    "Another account was found for this login.": "Un autre compte est lié à cette connexion.",
    "Arena": "Arène",
    "Average cost": "Coût moyen",
    "Back": "Retour",
    "Badge": "Blason",
    "Battle": "Combat",
    "Battle log": "Journal des combats",
    "Best season": "Meilleure saison",
    "Best trophies": "Record de trophées",
    "Bonus": "Bonus",
    "Build": "Version",
    "Cancel": "Annuler",
    "Cards found": "Cartes trouvées",
    "Cards received": "Cartes reçues",
    "Change role": "Changer de rôle",
    "Chat": "Discussion",
    "Chest": "Coffre",
    "Choose your name": "Choisissez votre nom",
    "Claim": "Récupérer",
    "Clan": "Clan",
    "Clan badge": "Blason du clan",
    "Clan chest": "Coffre de clan",
    "Clan mail": "Courrier du clan",
    "Clan mate": "Membre du clan",
    "Clans": "Clans",
    "Close": "Fermer",
    "Co-leader": "Adjoint",
    "Community": "Communauté",
    "Content": "Contenu",
    "Continue": "Continuer",
    "Create": "Créer",
    "Crown chest": "Coffre des couronnes",
    "Deck": "Deck",
    "Deck trophies": "Trophées du deck",
    "Decline": "Refuser",
    "Defeat": "Défaite",
    "Description": "Description",
    "Do you want to leave the game?": "Voulez-vous quitter le jeu ?",
    "Donate": "Donner",
    "Donations": "Dons",
    "Donations received": "Dons reçus",
    "Draw": "Égalité",
    "Drop chances": "Chances d'obtention",
    "Edit": "Modifier",
    "Elder": "Aîné",
    "Empty": "Vide",
    "Enhance": "Améliorer",
    "Epic day": "Jour épique",
    "Events": "Événements",
    "Favourite card": "Carte préférée",
    "Find a clan": "Trouver un clan",
    "Find clans": "Chercher des clans",
    "Found a clan": "Fonder un clan",
    "Found:": "Trouvés :",
    "Free chest": "Coffre gratuit",
    "Friendly": "Amical",
    "Friendly battle": "Combat amical",
    "Friends": "Amis",
    "Friends' scores": "Scores des amis",
    "GO": "GO",
    "Gems": "Gemmes",
    "Gold": "Or",
    "Gold limit reached": "Limite d'or atteinte",
    "Guaranteed": "Garanti",
    "HP": "PV",
    "Help": "Aide",
    "Hit speed": "Vitesse d'attaque",
    "Inactive for too long": "Inactif depuis trop longtemps",
    "Join a clan to post friendly battles to your clan mates.":
        "Rejoignez un clan pour proposer des combats amicaux à ses membres.",
    "Join a clan to share your battles with clan mates.":
        "Rejoignez un clan pour partager vos combats avec ses membres.",
    "Join or create a clan": "Rejoignez ou créez un clan",
    "Keep it there": "Laissez-la ici",
    "Keep playing": "Continuer à jouer",
    "Kick": "Exclure",
    "Language": "Langue",
    "Leave": "Quitter",
    "Leave the clan?": "Quitter le clan ?",
    "Link a device": "Lier un appareil",
    "Link code": "Code de liaison",
    "Load": "Charger",
    "Login link": "Lien de connexion",
    "Mail": "Courrier",
    "Max. members": "Membres max.",
    "Member": "Membre",
    "Members": "Membres",
    "Min. members": "Membres min.",
    "Min. trophies": "Trophées min.",
    "Move it here": "Placez-la ici",
    "Music": "Musique",
    "NEW": "NOUVEAU",
    "Name": "Nom",
    "New": "Nouveau",
    "New arena!": "Nouvelle arène !",
    "New cards": "Nouvelles cartes",
    "News": "Actualités",
    "No": "Non",
    "No clan": "Sans clan",
    "No ranking to show": "Aucun classement à afficher",
    "Not available": "Indisponible",
    "Not donating cards": "Ne donne pas de cartes",
    "OK": "OK",
    "Old replay": "Ancienne rediffusion",
    "Open": "Ouvrir",
    "Parents": "Parents",
    "Pick a reason": "Choisissez une raison",
    "Play": "Jouer",
    "Players": "Joueurs",
    "Post": "Publier",
    "Post a friendly battle to your clan. A clan mate who takes it battles you for fun: no trophies, no rewards.":
        "Proposez un combat amical à votre clan. Le membre qui l'accepte vous affronte pour le plaisir : ni trophées, ni récompenses.",
    "Prestige": "Prestige",
    "Previous season": "Saison précédente",
    "Privacy": "Confidentialité",
    "PvP Challenge": "Défi JcJ",
    "Random partner": "Partenaire au hasard",
    "Region": "Région",
    "Replay": "Revoir",
    "Request": "Demander",
    "Request to join": "Demande d'adhésion",
    "Required": "Requis",
    "Rewards": "Récompenses",
    "Rude in the clan chat": "Grossier dans la discussion",
    "Save": "Enregistrer",
    "Search": "Rechercher",
    "Season best": "Meilleur de la saison",
    "Season ends in": "La saison se termine dans",
    "Second hit speed": "Vitesse de la 2e attaque",
    "Send": "Envoyer",
    "Settings": "Paramètres",
    "Share": "Partager",
    "Share replay": "Partager la rediffusion",
    "Share this battle with your clan: it shows in the clan stream with your message.":
        "Partagez ce combat avec votre clan : il apparaît dans le fil du clan avec votre message.",
    "Shop": "Boutique",
    "Sort: Level": "Tri : niveau",
    "Sound": "Son",
    "Squad": "Escouade",
    "TV": "TV",
    "Tag": "Tag",
    "Tap to unlock": "Touchez pour ouvrir",
    "Terms": "Conditions",
    "The login can be linked to one account only.": "Cette connexion ne peut être liée qu'à un seul compte.",
    "Three crown wins": "Victoires trois couronnes",
    "Total donations": "Dons au total",
    "Tournament": "Tournoi",
    "Tower damage": "Dégâts aux tours",
    "Tower health": "Vie de la tour",
    "Training": "Entraînement",
    "Trophies": "Trophées",
    "Type": "Type",
    "Vibration": "Vibrations",
    "Victory": "Victoire",
    "WATCHED": "VU",
    "WINNER": "VAINQUEUR",
    "Waiting...": "En attente...",
    "Watch": "Regarder",
    "Win battles here to reach the next arena.": "Gagnez des combats ici pour atteindre l'arène suivante.",
    "Wins": "Victoires",
    "Yes": "Oui",
    "Your trial chest is ready.": "Votre coffre d'épreuve est prêt.",
    "or": "ou",
}

# Arena n carries the name of the arena's fixed text (by arena number).
ARENA_TEXT_INDEXES = [120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 1672, 1764, 1765, 1766,
                      1767, 1768, 1769, 1770, 1771, 1772]


def main():
    en_path = os.path.join(LANG, "en.bin.lang.tsv")
    fr_path = os.path.join(LANG, "fr.bin.lang.tsv")
    en_header, en = read_table(en_path)
    fr_header, fr = read_table(fr_path)
    if len(en) != len(fr):
        sys.exit("the tables differ in length: %d and %d" % (len(en), len(fr)))

    for index, (english, french) in FIXED.items():
        en[index][2] = english
        fr[index][2] = french
    for index, french in FRENCH_OF_INDEX.items():
        fr[index][2] = french

    ids = {row[1]: row[0] for row in en}
    wanted = dict(IDS)
    for arena, index in enumerate(ARENA_TEXT_INDEXES):
        wanted["TID_ARENA_%d" % arena] = (en[index][2], fr[index][2])
    for word, french in LAYOUT_WORDS.items():
        wanted[word] = (word, french)
    for tid in sorted(wanted, key=lambda t: (re.sub(r"\d+$", "", t), int(re.search(r"(\d*)$", t).group(1) or 0))):
        english, french = wanted[tid]
        if tid in ids:
            en[ids[tid]][2] = english
            fr[ids[tid]][2] = french
            continue
        ids[tid] = len(en)
        en.append([len(en), tid, english])
        fr.append([len(fr), tid, french])

    # French still a placeholder where English has a text: a gap to fill.
    for e, f in zip(en, fr):
        if PLACEHOLDER.match(f[2]) and not PLACEHOLDER.match(e[2]) and e[2]:
            sys.exit("French text %d (%s) has no translation of %r" % (e[0], e[1], e[2]))
    en_header = ["# Indexes 0-2005 are read by number; \"Text N\" lines hold the places of indexes nothing reads "
                 "(a lookup of one is reported as a missing text)." if line.startswith("# Indexes 0-2005") else line
                 for line in en_header]
    write_table(en_path, en_header, en)
    write_table(fr_path, fr_header, fr)


if __name__ == "__main__":
    main()
